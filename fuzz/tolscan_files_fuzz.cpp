// DATAFILE.DAT and MATRIX.DAT as tolscan loads them, and what it computes
// from them: the node numbering, the matrix sized for the nodes, the
// derivative stamp of every element, the |H(jw)| sensitivity and the Q and
// wo rows of the zeros and poles. The input is the network-function file,
// a line holding only "=====", then the matrix file. A file may be refused
// with a clear DataFileError; what the files give must never crash the
// computation or reach outside the matrix.
#include <cstdint>

#include "common/data_items.h"
#include "common/network_function.h"
#include "fuzz/fuzz_support.h"
#include "sensitivity/adjoint_sensitivity.h"
#include "circuit/circuit_matrix.h"
#include "circuit/derivative_stamp.h"
#include "circuit/node_index.h"
#include "sensitivity/qwo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    const auto [functionBytes, matrixBytes] = fuzz::splitInput(fuzz::bytesOf(data, size), "=====");
    NetworkFunction nf;
    NodeIndexTable table;
    CircuitMatrix matrix;
    try {
        nf = readNetworkFunction(functionBytes, "DATAFILE.DAT");
    } catch (const DataFileError& e) {
        fuzz::checkClearError(e, "DATAFILE.DAT");
        return 0;
    }
    buildNodeIndex(nf, table);
    fuzz::check(table.nodeIndex.size() == nf.elements.size(), "node table not one row per element");
    for (const auto& row : table.nodeIndex)
        for (int16_t i : row) fuzz::check(i >= 0 && i <= table.nodeCount(), "node index outside the list");
    try {
        readCircuitMatrix(std::string(matrixBytes), "MATRIX.DAT", matrix, table.nodeCount());
    } catch (const DataFileError& e) {
        fuzz::checkClearError(e, "MATRIX.DAT");
        return 0;
    }
    // The work grows with n^3 per evaluation; a few elements show the rules.
    const int elements = std::min<int>(static_cast<int>(nf.elements.size()), 6);
    DerivativeStamp stamp;
    for (int e = 1; e <= elements; ++e) {
        const StampStatus status = buildDerivativeStamp(nf, table, e, matrix.matrixSize, stamp);
        if (status != StampStatus::ok) continue;
        for (float w : {0.0f, 1.0f, nf.params[BlockEntry::NormalizingFrequency]}) (void)sensitivityAt(matrix, table, stamp, nf.params[BlockEntry::SensitivityFactor], w);
        if (matrix.matrixSize <= 12) {
            (void)computeQwoRows(nf.zeros, matrix, table, stamp, nf.params[BlockEntry::SensitivityFactor]);
            (void)computeQwoRows(nf.poles, matrix, table, stamp, nf.params[BlockEntry::SensitivityFactor]);
        }
    }
    fuzz::check(buildDerivativeStamp(nf, table, elements + 100, matrix.matrixSize, stamp) ==
                    StampStatus::noSuchElement,
                "an element beyond the table was stamped");
    return 0;
}
