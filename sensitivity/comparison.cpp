#include "sensitivity/comparison.h"

#include "common/data_items.h"
#include "common/file_chooser.h"
#include "common/number_format.h"
#include "common/screen_kit.h"
#include "sensitivity/element_selection.h"
#include "analysis/network_agreement.h"
#include "sensitivity/tolscan_session.h"

namespace koru {

namespace {

// What row 4 shows of the first circuit while the comparison is drawn.
struct FirstCircuit {
    std::string sourceFile;
    int element = 1;
    ElementRecord record;
    int pageTop = 1;
};

std::string clipped(const std::string& text, size_t width) {
    return text.size() <= width ? text : text.substr(0, width);
}

// A comparison that cannot be made: the reason on a text screen until a key
// is pressed.
void showProblem(Pc& pc, const TolscanState& state, const std::string& title, const std::string& reason) {
    Display& d = pc.display();
    d.setMode(0);
    d.resetTextWindow();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    d.setColor(kHighlightFg, kHighlightBg);
    writeAt(d, 1, 1, title);
    padTo(d, 80);
    d.setColor(kNormalFg, kNormalBg);
    d.locate(3, 1);
    d.print(reason);
    writeLegendRow(d, " [A key]:Continue", "File:" + state.session.model.sourceFile);
    d.setColor(kNormalFg, kNormalBg);
    pc.flushKeys();
    pc.waitKey();
}

// Step 5: the first circuit from its files again.
void restoreFirstCircuit(Pc& pc, TolscanState& state) {
    const std::string matrixPath =
        state.matrixPath.empty() ? matrixFilePath(state.session.display.dataPath) : state.matrixPath;
    NetworkFunction model = readNetworkFunction(pc.files(), state.session.dataFilePath);
    NodeIndexTable nodes = state.nodes;
    buildNodeIndex(model, nodes);
    CircuitMatrix matrix;
    readCircuitMatrix(pc.files(), matrixPath, matrix, nodes.nodeCount());
    state.session.model = std::move(model);
    state.nodes = std::move(nodes);
    state.matrix = std::move(matrix);
    buildDerivativeStamp(state.session.model, state.nodes, state.selectedElement, state.matrix.matrixSize,
                         state.stamp);
}

// Step 4: the first curve again and the loaded circuit's curve over it.
void overlayComparison(Pc& pc, TolscanState& state, const SensitivityCurve& first, const FirstCircuit& kept) {
    Display& d = pc.display();
    drawAxes(pc, state);

    d.locate(4, 1);
    d.print("First File:" + kept.sourceFile);
    d.newLine();
    writeAt(d, 4, 26, formatSingle(static_cast<float>(kept.element)));
    writeAt(d, 4, 32, clipped(kept.record.name, 11));
    writeAt(d, 4, 43, formatSingle(kept.record.nodes[0]));
    writeAt(d, 4, 50, formatSingle(kept.record.nodes[1]));
    writeAt(d, 4, 59, formatSingle(kept.record.value));
    writeAt(d, 4, 70, clipped(kept.record.code, 11));

    setCurveWindow(d, state, first.fine.fineCount);
    drawYLabels(d, state);
    drawCurve(d, first);

    state.comparisonActive = 1;
    SensitivityCurve second;
    plotSensitivity(pc, state, second, 1);
    state.comparisonActive = 0;
}

}  // namespace

std::string companionName(const std::string& matrixName) {
    const size_t keep = matrixName.size() >= 4 ? matrixName.size() - 4 : 0;
    return matrixName.substr(0, keep) + "_AC";
}

ComparisonCircuit loadComparisonCircuit(const DosFiles& files, const std::string& matrixName,
                                        const NodeIndexTable& previous) {
    ComparisonCircuit c;
    c.model = readNetworkFunction(files, companionName(matrixName));
    c.nodes = previous;
    buildNodeIndex(c.model, c.nodes);
    readCircuitMatrix(files, matrixName, c.matrix, c.nodes.nodeCount());
    // No curve is drawn from a pair that belongs to two circuits.
    const NetworkAgreement agreement = checkNetworkAgreement(c.model, c.matrix, c.nodes);
    if (!agreement.agree) throw FatalError(disagreementMessage(agreement, matrixName, companionName(matrixName)));
    return c;
}

ComparisonResult runComparison(Pc& pc, TolscanState& state, const SensitivityCurve& first,
                               const SensitivityValues& firstValues) {
    // 1. The current circuit to DATAFILE.DAT, from where it comes back.
    state.sweepOutdated = 1;
    storeTolscanSettings(state);
    std::string error;
    if (!saveDataFile(pc, state.session, state.session.model, &error)) {
        showProblem(pc, state, " Comparison not made", error);
        redrawGraph(pc, state, first, firstValues);
        return ComparisonResult::NotDrawn;
    }

    // 2. What the legend keeps of the first circuit.
    FirstCircuit kept;
    kept.sourceFile = state.session.model.sourceFile;
    kept.element = state.selectedElement;
    if (kept.element >= 1 && kept.element <= static_cast<int>(state.session.model.elements.size()))
        kept.record = state.session.model.elements[static_cast<size_t>(kept.element - 1)];
    kept.pageTop = state.pageTop;

    // 3. The chooser; the load reads into a circuit of its own, so that a
    // file that cannot be read leaves the first circuit in place.
    ComparisonCircuit loaded;
    bool haveCircuit = false;
    std::string loadError;
    const bool chosen = runFileChooser(pc, "*.SNS", state.chooserPath, state.session.model.sourceFile,
                                       [&](const std::string& name) {
                                           try {
                                               loaded = loadComparisonCircuit(pc.files(), name, state.nodes);
                                               haveCircuit = true;
                                           } catch (const FatalError& e) {
                                               loadError = e.what();
                                           }
                                       });
    if (!chosen) return ComparisonResult::Cancelled;
    if (!haveCircuit) {
        showProblem(pc, state, " Comparison not loaded", loadError);
        redrawGraph(pc, state, first, firstValues);
        return ComparisonResult::NotDrawn;
    }
    state.session.model = std::move(loaded.model);
    state.nodes = std::move(loaded.nodes);
    state.matrix = std::move(loaded.matrix);

    // 4. The element of the loaded circuit, then the overlay.
    state.selectedElement = 1;
    int notSelected = 1;
    const bool accepted = selectElement(pc, state, notSelected);
    if (accepted) overlayComparison(pc, state, first, kept);

    // 5. The first circuit again.
    state.selectedElement = kept.element;
    state.pageTop = kept.pageTop;
    restoreFirstCircuit(pc, state);
    if (!accepted) {
        redrawGraph(pc, state, first, firstValues);
        return ComparisonResult::NotDrawn;
    }
    return ComparisonResult::Drawn;
}

}  // namespace koru
