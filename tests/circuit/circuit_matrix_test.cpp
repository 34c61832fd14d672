/*
 * Checks that a circuit matrix keeps its values on the way to text and back, in memory and on
 * disk. sample() supplies a two-row matrix whose formatted text is checked for layout and read
 * back, and hand-written texts take readCircuitMatrix through loosely spaced and refused input.
 * The last test goes through DosFiles in a temporary folder, where a failed write must leave the
 * earlier file readable.
 */
#include "circuit/circuit_matrix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/data_items.h"
#include "platform/dos_files.h"

namespace koru {
namespace {

// Indices start at 1. c(1, 2) and c(2, 1) are never set, and the layout test expects the first of
// them to be written as 0.
CircuitMatrix sample() {
    CircuitMatrix m;
    m.resize(2);
    m.excitation[1] = 1;
    m.excitation[2] = -0.25f;
    m.g(1, 1) = 1.5f;
    m.c(1, 1) = 1e-9f;
    m.g(1, 2) = -1.5f;
    m.g(2, 1) = -1.5f;
    m.g(2, 2) = 1.5f;
    m.c(2, 2) = 0.1f;
    return m;
}

TEST(CircuitMatrixFile, LayoutRowByRowWithTheExcitationFirst) {
    const std::string bytes = formatCircuitMatrix(sample());
    ItemReader in(bytes, "X");
    EXPECT_EQ(in.readInteger(), 2);
    EXPECT_EQ(in.readSingle(), 1.0f);
    // After its excitation, a row has one line per column with conductance and capacitance: 1.5
    // and 1e-9, then -1.5 and 0.
    EXPECT_EQ(in.readSingle(), 1.5f);
    EXPECT_EQ(in.readSingle(), 1e-9f);
    EXPECT_EQ(in.readSingle(), -1.5f);
    EXPECT_EQ(in.readSingle(), 0.0f);
    EXPECT_EQ(in.readSingle(), -0.25f);
    EXPECT_TRUE(bytes.find("\r\n") != std::string::npos);
    // 1 + 2 * (1 + 2) lines, each ended by CR LF
    size_t lines = 0;
    for (size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2)) ++lines;
    EXPECT_EQ(lines, 7u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(CircuitMatrixFile, ReadsBackWhatWasWritten) {
    const CircuitMatrix m = sample();
    CircuitMatrix back;
    readCircuitMatrix(formatCircuitMatrix(m), "MATRIX.DAT", back, 2);
    EXPECT_EQ(back.matrixSize, 2);
    // Compared exactly, so the text must carry enough digits to restore floats such as 0.1f and
    // 1e-9f.
    EXPECT_EQ(back.excitation, m.excitation);
    EXPECT_EQ(back.conductancePart, m.conductancePart);
    EXPECT_EQ(back.capacitancePart, m.capacitancePart);
}

TEST(CircuitMatrixFile, AcceptsTheWiderReadingRules) {
    CircuitMatrix m;
    // Bare LF line ends, blanks around items, a D exponent (2D0 is 2) and text after the last
    // needed item are accepted.
    readCircuitMatrix(" 1\n.5\n 2D0 , -3e-1\ntrailing text", "MATRIX.DAT", m);
    EXPECT_EQ(m.matrixSize, 1);
    EXPECT_EQ(m.excitation[1], .5f);
    EXPECT_EQ(m.g(1, 1), 2.0f);
    EXPECT_EQ(m.c(1, 1), -.3f);
}

TEST(CircuitMatrixFile, BadFilesNameFileAndLineAndLeaveTheMatrixAlone) {
    struct BadCase {
        const char* bytes;
        int required;
        const char* message;
    };
    const BadCase cases[] = {
        {"2\r\n1.0000\r\n1.0000,0.0000\r\n", 0, "MATRIX.DAT line 4, item 1: the file ended early: 4 more lines"},
        {"2\r\n1\r\n1,0\r\n0,0\r\n0\r\n0,0\r\n", 0, "MATRIX.DAT line 7, item 1: the file ended early: 1 more line"},
        {"2\r\n1\r\n1,0\r\n0,0\r\n0\r\n0,0\r\n0", 0, "MATRIX.DAT line 7, item 2: the file ended early: 1 more line"},
        {"1\r\n1\r\n1,0\r\n", 3, "MATRIX.DAT line 1, item 1: a matrix of size 1 cannot hold the 3 nodes"},
        {"-2\r\n", 0, "MATRIX.DAT line 1, item 1: the matrix size must not be negative"},
        {"30000\r\n1\r\n1,0\r\n", 0, "MATRIX.DAT line 1, item 1: a matrix of size 30000 needs"},
        {"1\r\n1\r\n1,x\r\n", 0, "MATRIX.DAT line 3, item 2: a number was expected"},
        {"", 0, "MATRIX.DAT line 1, item 1: the file ended early"},
    };
    for (const BadCase& c : cases) {
        // A fresh sample for each case keeps a matrix changed by one case from failing the next.
        CircuitMatrix m = sample();
        try {
            readCircuitMatrix(c.bytes, "MATRIX.DAT", m, c.required);
            ADD_FAILURE() << "accepted: " << c.bytes;
        } catch (const DataFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << "got: " << e.what();
        }
        EXPECT_EQ(m.matrixSize, 2);
        EXPECT_EQ(m.conductancePart, sample().conductancePart);
    }
}

TEST(CircuitMatrixFile, WritesAndReadsThroughTheFileSystem) {
    const auto dir = std::filesystem::temp_directory_path() / "tolscan_matrix_test";
    // A run that stopped early may have left files here, which would upset the count of directory
    // entries below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DosFiles files;
    const std::string name = (dir / "SK.SNS").string();
    std::string error;
    ASSERT_TRUE(writeCircuitMatrix(files, name, sample(), &error)) << error;
    CircuitMatrix back;
    readCircuitMatrix(files, name, back);
    EXPECT_EQ(back.conductancePart, sample().conductancePart);
    // Only the file itself is left in the folder (no temporary).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

    files.setFailWrites(true);
    EXPECT_FALSE(writeCircuitMatrix(files, name, CircuitMatrix{}, &error));
    files.setFailWrites(false);
    readCircuitMatrix(files, name, back);
    EXPECT_EQ(back.matrixSize, 2);  // the old file is whole

    EXPECT_THROW(readCircuitMatrix(files, (dir / "NONE.DAT").string(), back), DataFileError);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace koru
