// The map from element nodes to circuit matrix indices.
//
// The distinct non-zero node numbers of the element table, in order of first
// appearance (elements 1, 2, ..., node slots A ... D within each), are
// numbered 1, 2, ...; the reference node 0 keeps index 0. The matrix rows of
// the nodes are taken to be numbered the same way by the program that wrote
// the matrix file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/network_function.h"

namespace koru {

struct NodeIndexTable {
    // nodeList[i] = the node number that has matrix index i; nodeList[0] = 0.
    std::vector<int16_t> nodeList{0};
    // nodeIndex[e - 1][k - 1] = matrix index of node slot k (1 = A ... 4 = D)
    // of element e.
    std::vector<std::array<int16_t, 4>> nodeIndex;
    // Matrix indices of the output node pair (block entries 4 and 5).
    int16_t outputIndexPlus = 0;
    int16_t outputIndexMinus = 0;

    // Index of node slot k (1 ... 4) of element e (1 ... elementCount).
    int16_t index(int element, int slot) const {
        return nodeIndex[static_cast<size_t>(element - 1)][static_cast<size_t>(slot - 1)];
    }
    // Number of distinct non-zero nodes (the recomputed node count).
    int16_t nodeCount() const { return static_cast<int16_t>(nodeList.size() - 1); }
};

// Rebuilds the table from the element table of `nf`. The output indices are
// the first positions i = 0, 1, ... whose node number equals block entry 4
// (and 5), compared as reals; an output node that matches no position keeps
// the index it had.
void buildNodeIndex(const NetworkFunction& nf, NodeIndexTable& table);

}  // namespace koru
