/*
 * One pass over the element table gives each new node number the next free position in the list,
 * with a hash map to recognise numbers already seen. The two output indices are looked up last,
 * because they search the finished list.
 */
#include "circuit/node_index.h"

#include <unordered_map>

namespace koru {

namespace {

// First position i (from 0) whose node number equals `entry` as a real, or
// `previous` when there is none.
int16_t outputIndex(const std::vector<int16_t>& nodeList, float entry, int16_t previous) {
    for (size_t i = 0; i < nodeList.size(); ++i) {
        if (static_cast<float>(nodeList[i]) == entry) return static_cast<int16_t>(i);
    }
    return previous;
}

}  // namespace

void buildNodeIndex(const NetworkFunction& nf, NodeIndexTable& table) {
    std::unordered_map<int16_t, int16_t> position;
    table.nodeList.assign(1, 0);
    table.nodeIndex.assign(nf.elements.size(), {});
    for (size_t e = 0; e < nf.elements.size(); ++e) {
        for (size_t k = 0; k < 4; ++k) {
            const int16_t node = nf.elements[e].nodes[k];
            if (node == 0) continue;
            // try_emplace inserts only a new node, with the list's size before push_back as its
            // index: nodes 5, 2, 5 get 1, 2, 1.
            auto [it, added] =
                position.try_emplace(node, static_cast<int16_t>(table.nodeList.size()));
            if (added) table.nodeList.push_back(node);
            table.nodeIndex[e][k] = it->second;
        }
    }
    table.outputIndexPlus = outputIndex(table.nodeList, nf.params[BlockEntry::OutputNodePlus], table.outputIndexPlus);
    table.outputIndexMinus = outputIndex(table.nodeList, nf.params[BlockEntry::OutputNodeMinus], table.outputIndexMinus);
}

}  // namespace koru
