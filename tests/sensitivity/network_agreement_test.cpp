// The start-up check that MATRIX.DAT and DATAFILE.DAT describe one network:
// every example pair agrees to single-precision rounding, every pair of two
// examples disagrees, and a comparison load of such a pair is refused.
#include "analysis/network_agreement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/dos_files.h"
#include "sensitivity/comparison.h"

namespace koru {
namespace {

// Crosses the network function of each of five example folders with the matrix of each, 25
// pairings in all, and expects agreement only where both come from one folder. Pair loads the two
// files and the node index that checkNetworkAgreement needs. The last test instead puts mixed
// files in a temporary folder and goes through loadComparisonCircuit, where a mismatch surfaces as
// a FatalError.
const std::string kFolder = std::string(KORU_EXAMPLES) + "/";
const char* const kExamples[] = {"sallen_key", "rlc_bandpass", "tow_thomas", "rc_ladder", "butterworth4"};

struct Pair {
    NetworkFunction nf;
    NodeIndexTable table;
    CircuitMatrix matrix;
    Pair(const std::string& function, const std::string& matrixFrom) {
        nf = readNetworkFunction(DosFiles(), kFolder + function + "/DATAFILE.DAT");
        // The index is built from the function alone, so with a foreign matrix its node count can
        // exceed the matrix size; callers must compare the two before running the check.
        buildNodeIndex(nf, table);
        readCircuitMatrix(DosFiles(), kFolder + matrixFrom + "/MATRIX.DAT", matrix);
    }
};

TEST(NetworkAgreement, ExamplesAgreeAndTwoExamplesDoNot) {
    for (const char* function : kExamples)
        for (const char* matrix : kExamples) {
            const Pair p(function, matrix);
            if (p.matrix.matrixSize < p.table.nodeCount()) continue;  // refused by the reader already
            const NetworkAgreement a = checkNetworkAgreement(p.nf, p.matrix, p.table);
            // Without this, a check that compared no points could still pass on its verdict alone.
            EXPECT_GT(a.points, 0) << function << " " << matrix;
            if (std::string(function) == matrix) {
                EXPECT_TRUE(a.agree) << function;
                EXPECT_LT(a.worst, 1E-5) << function;
            } else {
                EXPECT_FALSE(a.agree) << function << " with the matrix of " << matrix;
            }
        }
}

TEST(NetworkAgreement, MessageNamesBothFilesAndTheRemedy) {
    const Pair p("sallen_key", "rc_ladder");
    const NetworkAgreement a = checkNetworkAgreement(p.nf, p.matrix, p.table);
    const std::string m = disagreementMessage(a, "C:\\WORK\\MATRIX.DAT", "C:\\WORK\\DATAFILE.DAT");
    // Position 0 means the message must open with both paths; the remedy below may stand anywhere.
    EXPECT_EQ(m.find("C:\\WORK\\MATRIX.DAT and C:\\WORK\\DATAFILE.DAT describe different networks"), 0u) << m;
    EXPECT_NE(m.find("Import the circuit again"), std::string::npos) << m;
}

// A comparison load of a .SNS file and a companion function of two networks
// is refused with the same message.
TEST(NetworkAgreement, ComparisonLoadOfTwoNetworksIsRefused) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("koru_agreement_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The loader gets only the .SNS path; the companion's name follows from it, OTHER.SNS giving
    // OTHER_AC.
    std::filesystem::copy_file(kFolder + "sallen_key/DATAFILE.DAT", dir / "OTHER_AC",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(kFolder + "rlc_bandpass/MATRIX.DAT", dir / "OTHER.SNS",
                               std::filesystem::copy_options::overwrite_existing);
    const Pair first("sallen_key", "sallen_key");
    try {
        (void)loadComparisonCircuit(DosFiles(), (dir / "OTHER.SNS").string(), first.table);
        ADD_FAILURE() << "no refusal";
    } catch (const FatalError& e) {
        // Other failures could also arrive as FatalError, so the text is what proves the reason.
        EXPECT_NE(std::string(e.what()).find("describe different networks"), std::string::npos) << e.what();
    }
    // Only the matrix changes, so acceptance now shows that the pairing caused the refusal.
    // Overwriting is required, since OTHER.SNS already exists.
    std::filesystem::copy_file(kFolder + "sallen_key/MATRIX.DAT", dir / "OTHER.SNS",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_NO_THROW((void)loadComparisonCircuit(DosFiles(), (dir / "OTHER.SNS").string(), first.table));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace koru
