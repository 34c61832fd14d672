// The MATRIX.DAT of the top example folder is the matrix of the element
// table of its DATAFILE.DAT, so that tolscan started there reads the
// circuit of that function. To make it again after a change of the table:
// KORU_UPDATE_EXAMPLES=1 test_circuit --gtest_filter='TopExample.*'
#include <gtest/gtest.h>

#include <complex>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "circuit/adjoint_double.h"
#include "circuit/circuit_matrix.h"
#include "circuit/mna_stamp.h"
#include "circuit/node_index.h"
#include "common/network_function.h"
#include "platform/dos_files.h"

namespace koru {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TopExample, MatrixIsTheStampOfTheDataFilesElementTable) {
    const std::string folder = std::string(KORU_EXAMPLES) + "/";
    const NetworkFunction nf = readNetworkFunction(DosFiles(), folder + "DATAFILE.DAT");
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    const std::string bytes = formatCircuitMatrix(stampCircuitMatrix(nf, table));
    if (std::getenv("KORU_UPDATE_EXAMPLES")) std::ofstream(folder + "MATRIX.DAT", std::ios::binary) << bytes;
    EXPECT_EQ(readFile(folder + "MATRIX.DAT"), bytes) << "MATRIX.DAT differs from the stamp of DATAFILE.DAT";

    // And the function of that matrix is N/D of the file: the direct solve
    // of the matrix as tolscan reads it, in double, at points on and off
    // the axis.
    CircuitMatrix matrix;
    readCircuitMatrix(DosFiles(), folder + "MATRIX.DAT", matrix, table.nodeCount());
    MnaSystem system;
    system.size = matrix.matrixSize;
    for (float g : matrix.conductancePart) system.g.push_back(g);
    for (float c : matrix.capacitancePart) system.c.push_back(c);
    for (float e : matrix.excitation) system.excitation.push_back(e);
    auto polynomial = [](const std::vector<double>& c, std::complex<double> s) {
        std::complex<double> v = 0;
        for (size_t k = c.size(); k-- > 0;) v = v * s + c[k];
        return v;
    };
    for (std::complex<double> s : {std::complex<double>(0, 0.1), {0, 1}, {0, 3}, {-0.2, 0.7}, {1.5, -2}}) {
        const auto solution = solveAdjointDouble(system, table.outputIndexPlus, table.outputIndexMinus, s);
        ASSERT_TRUE(solution);
        const auto h = polynomial(nf.numerator, s) / polynomial(nf.denominator, s);
        EXPECT_LE(std::abs(solution->response - h), 1e-6 * std::abs(h)) << s;
    }
}

}  // namespace
}  // namespace koru
