#include "sensitivity/tolscan_session.h"

#include "analysis/network_agreement.h"

namespace koru {

std::string matrixFilePath(const std::string& dataPath) { return dataPath + "MATRIX.DAT"; }

void loadTolscanData(Pc& pc, TolscanState& state) {
    NetworkFunction& model = state.session.model;
    // A function typed in (koru-import --tf) or written by dualfn has no
    // element table: nothing to vary and no matrix of its own.
    if (model.elementCount == 0) {
        throw FatalError(state.session.dataFilePath +
                         ": the network function has no circuit (no element table) to compute sensitivities on; "
                         "import the circuit's netlist to get one: koru-import --output NODE NETLIST");
    }
    state.matrixPath = matrixFilePath(state.session.display.dataPath);
    buildNodeIndex(model, state.nodes);
    readCircuitMatrix(pc.files(), state.matrixPath, state.matrix, state.nodes.nodeCount());
    // No sensitivity is computed from a pair that belongs to two circuits.
    const NetworkAgreement agreement = checkNetworkAgreement(model, state.matrix, state.nodes);
    if (!agreement.agree)
        throw FatalError(disagreementMessage(agreement, state.matrixPath, state.session.dataFilePath));
    state.sweep.settings = loadSweepSettings(SweepVariant::Tolscan, model.params);
}

void storeTolscanSettings(TolscanState& state) {
    NetworkFunction& model = state.session.model;
    storeSweepSettings(SweepVariant::Tolscan, state.sweep.settings, model.params);
    model.nodeCount = state.nodes.nodeCount();
}

}  // namespace koru
