// MATRIX.DAT and .SNS: readCircuitMatrix gives a matrix or a clear
// DataFileError and then leaves the matrix it was given as it was; a matrix
// it gives is written and read back unchanged. The first byte of the input
// is the number of circuit nodes the matrix must hold (the rest is the file).
#include <cstdint>

#include "common/data_items.h"
#include "fuzz/fuzz_support.h"
#include "circuit/circuit_matrix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    if (size == 0) return 0;
    const int required = data[0] % 16;
    const std::string bytes(fuzz::bytesOf(data + 1, size - 1));

    CircuitMatrix m;
    m.resize(2);
    m.g(1, 1) = 7;  // a mark that a refused file must leave in place
    try {
        readCircuitMatrix(bytes, "MATRIX.DAT", m, required);
    } catch (const DataFileError& e) {
        fuzz::checkClearError(e, "MATRIX.DAT");
        fuzz::check(m.matrixSize == 2 && m.g(1, 1) == 7, "a refused file changed the matrix");
        return 0;
    }
    const auto n = static_cast<size_t>(m.matrixSize);
    fuzz::check(m.matrixSize >= required, "a matrix smaller than the nodes was taken");
    fuzz::check(m.excitation.size() == n + 1 && m.conductancePart.size() == (n + 1) * (n + 1) &&
                    m.capacitancePart.size() == (n + 1) * (n + 1),
                "matrix storage not sized for its size");
    const std::string written = formatCircuitMatrix(m);
    CircuitMatrix again;
    try {
        readCircuitMatrix(written, "MATRIX.DAT", again, required);
    } catch (const DataFileError& e) {
        fuzz::finding(std::string("a written matrix does not read back: ") + e.what());
    }
    fuzz::check(again.matrixSize == m.matrixSize && again.excitation == m.excitation &&
                    again.conductancePart == m.conductancePart &&
                    again.capacitancePart == m.capacitancePart,
                "the matrix changed on its way through the file");
    return 0;
}
