/*
 * Turns computed sweep points into lines of numbers and saves them as text under a name edited on
 * row 25. saveGraphData drives the work: it proposes a name from the source file, lets it be
 * edited, has graphDataBytes build the whole content in memory and only then writes it. A value
 * that cannot be stored therefore stops the save before the write is tried.
 */
#include "common/graph_data.h"

#include <cmath>

#include "common/data_items.h"
#include "common/screen_kit.h"

namespace koru {

std::vector<GraphLine> graphLines(const std::vector<float>& frequencies, float normalizingFrequency,
                                  const std::vector<float>& values) {
    std::vector<GraphLine> lines;
    // Lists of unequal length are cut to the shorter: three frequencies and two values give two
    // lines.
    size_t n = std::min(frequencies.size(), values.size());
    lines.reserve(n);
    for (size_t i = 0; i < n; ++i) lines.push_back({frequencies[i] * normalizingFrequency, values[i]});
    return lines;
}

bool graphDataBytes(const std::vector<GraphLine>& lines, std::string& bytes, std::string* error) {
    ItemWriter w;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t k = 0; k < lines[i].size(); ++k) {
            if (!std::isfinite(lines[i][k])) {
                if (error)
                    *error = "line " + std::to_string(i + 1) + ", item " + std::to_string(k + 1) +
                             " has no finite value";
                return false;
            }
            w.writeSingle(lines[i][k]);
        }
        w.endLine();
    }
    // Assigned only after every item has passed, so a refusal leaves the caller's bytes as they
    // were.
    bytes = w.bytes();
    return true;
}

std::string proposedGraphName(std::string_view sourceFile) {
    std::string base(sourceFile);
    if (base.size() >= 4) {
        base.resize(base.size() - 4);
    } else {
        size_t dot = base.rfind('.');
        if (dot != std::string::npos) base.resize(dot);
    }
    if (base.empty()) base = "GRAPH";
    return base + ".GRF";
}

bool saveGraphData(Pc& pc, std::string_view sourceFile, const std::vector<GraphLine>& lines) {
    Display& d = pc.display();
    std::string name = proposedGraphName(sourceFile);

    d.setColor(kHighlightFg, kHighlightBg);
    d.locate(25, 1);
    std::string prompt = " Enter file Name : " + name;
    if (prompt.size() > 80) prompt.resize(80);
    d.print(prompt);
    padTo(d, 80);
    int changed = 0;
    // Column 20 is where the name starts, since the label before it takes 19 characters.
    editTextField(pc, 25, 20, name, changed);
    d.setColor(kHighlightFg, kHighlightBg);
    writeAt(d, 25, 1, " Saving...");
    d.setColor(kNormalFg, kNormalBg);

    std::string bytes, error;
    bool ok = graphDataBytes(lines, bytes, &error);
    if (ok) ok = pc.files().writeAtomic(name, bytes, &error);
    if (ok) return true;

    // The reason without the file's path, which the line names already and
    // which would push the reason off the row.
    std::string text = " Not saved: " + name + ": " + pc.files().writeFailureReason(name, error);
    const std::string hint = "  [A key]:Continue";
    // The hint takes 18 of the 80 columns, so a long reason is cut to 62 and the hint stays
    // visible.
    if (text.size() + hint.size() > 80) text.resize(80 - hint.size());
    writeLegendRow(d, text + hint);
    d.setColor(kNormalFg, kNormalBg);
    pc.flushKeys();
    pc.waitKey();
    return false;
}

}  // namespace koru
