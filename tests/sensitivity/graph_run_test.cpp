// Scripted runs of tolscan's sensitivity graph on the example circuit
// (examples/sallen_key, resistor R1): the screen's texts in the CGA and the
// 640 x 480 modes, golden pictures of both, the x labels of the linear
// scale, the cursor's limits and readouts, and the printer's bytes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/circuit_fixtures.h"
#include "common/frequency_grid.h"
#include "common/number_format.h"
#include "platform/dos_files.h"
#include "sensitivity/adjoint_sensitivity.h"
#include "support/program_run.h"
#include "support/golden_image.h"

namespace koru {
namespace {

using test::cells;
using test::Screen;

const std::string kExample = std::string(KORU_EXAMPLES) + "/sallen_key/";
const std::string kCga = "2,1,1,\"\"\r\n";
const std::string kVga = "11,1,2.4,\"\"\r\n";

// Select R1 (element 2), the |H(jw)| menu, "Sensitivity Graph ", leave the
// response parameters form as it is.
const std::string kToGraph = "Enter Down Enter Down Down Enter Enter Esc ";

std::string repeat(const std::string& key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key + " ";
    return s;
}

struct GraphRun : test::ProgramRun {
    explicit GraphRun(const std::string& card = kCga) : ProgramRun("tolscan") {
        copyExample("sallen_key");
        write("CARD____.DAT", card);
    }
    // Runs with a picture of the final screen; returns it.
    RgbImage runWithPicture(const std::string& keys) {
        EXPECT_EQ(run(keys, "--screen-png .final.png"), 0) << output();
        return test::readPngFile((dir() / ".final.png").string());
    }
};

// The sensitivity of |H(jw)| to R1 of the example at one frequency.
float exampleSensitivity(float w) {
    const DosFiles files;
    NetworkFunction nf = readNetworkFunction(files, kExample + "DATAFILE.DAT");
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    CircuitMatrix matrix;
    readCircuitMatrix(files, kExample + "MATRIX.DAT", matrix, table.nodeCount());
    DerivativeStamp stamp;
    EXPECT_EQ(buildDerivativeStamp(nf, table, 2, matrix.matrixSize, stamp), StampStatus::ok);
    return sensitivityAt(matrix, table, stamp, nf.params[BlockEntry::SensitivityFactor], w).value_or(-99.0f);
}

std::string readout(float v) { return formatPictureSingle("##.#####^^^^", v); }

TEST(SensitivityGraphRun, ExampleGraphTexts) {
    GraphRun r;
    ASSERT_EQ(r.run(kToGraph), 0) << r.output();
    const Screen& s = r.finalScreen();
    ASSERT_EQ(s.size(), 25u);

    // Title, legend, element header, file.
    EXPECT_EQ(cells(s, 1, 1, 23), "SENSITIVITY of |H(jw)| ");
    EXPECT_EQ(cells(s, 1, 26, 55), "[L]oad,   [←,→ ,PgUp,PgDn]:Move,   [P]rint,  [Esc]:Exit");
    EXPECT_EQ(cells(s, 2, 27, 50), "Num  Element   Node A  Node B    Value     Comment");
    EXPECT_EQ(cells(s, 3, 1, 21), "File:SALKEY.CIR ---->");
    EXPECT_EQ(cells(s, 3, 26, 4), " 2  ");
    EXPECT_EQ(cells(s, 3, 32, 2), "R1");
    EXPECT_EQ(cells(s, 3, 43, 3), " 1 ");
    EXPECT_EQ(cells(s, 3, 50, 3), " 2 ");
    EXPECT_EQ(cells(s, 3, 59, 3), " 1 ");

    // The cursor on point 0: the first sweep frequency and its value.
    EXPECT_EQ(cells(s, 5, 9, 18), "Frequency(  0   )=");
    EXPECT_EQ(cells(s, 5, 28, 12), " 1.00000E-01");
    EXPECT_EQ(cells(s, 5, 40, 15), "x 1KHz         ");
    EXPECT_EQ(cells(s, 5, 55, 10), "Sensitive=");
    EXPECT_EQ(cells(s, 5, 66, 12), readout(exampleSensitivity(0.1f)));

    // The y labels: the sensitivity to R1 falls from 0 to -1; the range is
    // widened by a twentieth at both ends.
    EXPECT_EQ(cells(s, 6, 1, 9), "+0.04989 ");
    EXPECT_EQ(cells(s, 9, 1, 9), "-0.13341 ");
    EXPECT_EQ(cells(s, 15, 1, 9), "-0.50000 ");
    EXPECT_EQ(cells(s, 21, 1, 9), "-0.86660 ");
    EXPECT_EQ(cells(s, 24, 1, 9), "-1.04989 ");
    // The decades 0.1 ... 10 below the plot, the unit above the labels.
    EXPECT_EQ(cells(s, 25, 1, 80),
              "    1E-01                                1E+00                             1E+01");
    EXPECT_EQ(cells(s, 23, 72, 6), "x 1KHz");
    EXPECT_EQ(r.sounds(), std::vector<std::string>{"beep"});
}

TEST(SensitivityGraphRun, CursorLimitsAndReadouts) {
    GraphRun r;
    // fineCount is 10 x 50 points = 500.
    const std::string keys = kToGraph + "PgDn snap PgUp PgDn snap " + repeat("Left", 10) + "snap " +
                             repeat("PgUp", 49) + "snap PgUp snap PgUp snap Right snap Left Left snap";
    ASSERT_EQ(r.run(keys), 0) << r.output();
    const std::vector<Screen>& screens = r.screens();
    ASSERT_GE(screens.size(), 7u);
    auto point = [&](size_t k) { return cells(screens[k], 5, 19, 6); };
    EXPECT_EQ(point(0), "  0   ");    // PgDn at 0: nothing
    EXPECT_EQ(point(1), "  10  ");    // PgDn at 10 does nothing (it needs 11)
    EXPECT_EQ(point(2), "  0   ");    // Left reaches 0
    EXPECT_EQ(point(3), "  490 ");
    EXPECT_EQ(point(4), "  500 ");    // PgUp at fineCount - 10 reaches the end exactly
    EXPECT_EQ(point(5), "  500 ");    // and no further
    EXPECT_EQ(point(6), "  500 ");    // Right at the end: nothing
    EXPECT_EQ(cells(r.finalScreen(), 5, 19, 6), "  498 ");

    // At the end the cursor reads the last sweep point (10, as far as the
    // fine abscissas accumulated in single precision reach), as the value
    // list does.
    EXPECT_NEAR(std::strtof(cells(screens[4], 5, 28, 12).c_str(), nullptr), 10.0f, 2e-3);
    const float last = std::strtof(cells(screens[4], 5, 66, 12).c_str(), nullptr);
    EXPECT_NEAR(last, exampleSensitivity(10.0f), 2e-5);
    EXPECT_EQ(cells(screens[2], 5, 66, 12), readout(exampleSensitivity(0.1f)));
}

TEST(SensitivityGraphRun, LinearScaleLabels) {
    GraphRun r;
    NetworkFunction nf = readNetworkFunction(DosFiles(), kExample + "DATAFILE.DAT");
    nf.params[BlockEntry::TolscanLinearScale] = 1;  // linear, 0.1 ... 10
    r.write("DATAFILE.DAT", writeNetworkFunction(nf));
    ASSERT_EQ(r.run(kToGraph), 0) << r.output();
    const Screen& s = r.finalScreen();
    // Lower + k x 1.98 at columns 5, 19, 33, 47, 61; the upper end at 74.
    EXPECT_EQ(cells(s, 25, 1, 80),
              "    0.10000       2.08000       4.06000       6.04000       8.02000      10.0000");
    EXPECT_EQ(cells(s, 5, 28, 12), " 1.00000E-01");
}

TEST(SensitivityGraphRun, VgaLayoutRowsTimesTheRowFactor) {
    GraphRun r(kVga);
    ASSERT_EQ(r.run(kToGraph), 0) << r.output();
    const Screen& s = r.finalScreen();
    ASSERT_EQ(s.size(), 30u);
    EXPECT_EQ(cells(s, 2, 27, 3), "Num");
    EXPECT_EQ(cells(s, 5, 55, 10), "Sensitive=");
    // Rows 6, 9, ..., 21, 24 times 1.2: 7, 11, 14, 18, 22, 25, 29.
    const int rows[] = {7, 11, 14, 18, 22, 25, 29};
    const char* labels[] = {"+0.04989", "-0.13341", "-0.31670", "-0.50000", "-0.68330", "-0.86660", "-1.04989"};
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(cells(s, rows[k], 1, 8), labels[k]) << rows[k];
    EXPECT_EQ(cells(s, 30, 76, 5), "1E+01");
    EXPECT_EQ(cells(s, 28, 72, 6), "x 1KHz");
}

TEST(SensitivityGraphRun, GoldenPictures) {
    {
        GraphRun r;
        const RgbImage picture = r.runWithPicture(kToGraph);
        ASSERT_EQ(picture.width, 640);
        ASSERT_EQ(picture.height, 200);
        test::expectMatchesGolden(picture, "screens/tolscan_graph_cga", 0);
    }
    {
        GraphRun r(kVga);
        const RgbImage picture = r.runWithPicture(kToGraph);
        ASSERT_EQ(picture.width, 640);
        ASSERT_EQ(picture.height, 480);
        test::expectMatchesGolden(picture, "screens/tolscan_graph_vga", 0);
    }
}

// A point where H(jw) = 0 (a series L-C to ground resonating at w = 1 on
// the output node, grid point 3 of 5 from 0.1 to 10): the curve has a gap
// over the intervals beside it, the cursor reads "no value" there, and the
// range comes from the other points.
TEST(SensitivityGraphRun, PointWithoutValueLeavesAGap) {
    NetworkFunction nf = test::network({test::element("V1", 1, 1, 0), test::element("R1", 1, 1, 2),
                                        test::element("L1", 1, 2, 3), test::element("C1", 1, 3, 0)},
                                       2, 0);
    nf.sourceFile = "NOTCH.CIR";
    nf.nodeCount = 3;
    nf.params[BlockEntry::FrequencyMode] = 1;
    nf.params[BlockEntry::NormalizingFrequency] = 1000;
    nf.params[BlockEntry::TolscanUpperFrequency] = 10;
    nf.params[BlockEntry::TolscanLowerFrequency] = 0.1f;
    nf.params[BlockEntry::TolscanPointCount] = 5;
    test::setFunction(nf, {1, 0, 1}, {1, 1, 1});  // (s^2 + 1) / (s^2 + s + 1)
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    GraphRun r;
    r.write("DATAFILE.DAT", writeNetworkFunction(nf));
    r.write("MATRIX.DAT", formatCircuitMatrix(test::buildMatrix(nf, table)));
    // fineCount 50; the gap holds the fine points 13 ... 37.
    ASSERT_EQ(r.run(kToGraph + "snap " + repeat("Right", 12) + "snap Right snap PgUp snap PgUp Right snap " +
                         repeat("Right", 4) + "snap"),
              0)
        << r.output();
    const std::vector<Screen>& screens = r.screens();
    ASSERT_GE(screens.size(), 6u);
    auto value = [&](size_t k) { return cells(screens[k], 5, 66, 12); };
    EXPECT_EQ(cells(screens[0], 5, 19, 6), "  0   ");
    EXPECT_NE(value(0), "  no value  ");
    EXPECT_NE(value(1), "  no value  ");   // point 12
    EXPECT_EQ(value(2), "  no value  ");   // 13
    EXPECT_EQ(value(3), "  no value  ");   // 23
    EXPECT_EQ(value(4), "  no value  ");   // 34
    EXPECT_EQ(cells(screens[5], 5, 19, 6), "  38  ");
    EXPECT_NE(value(5), "  no value  ");   // 38

    // The value at point 0 is the first sweep point's; the y labels are the
    // finite numbers of the points that have a value.
    const float v0 = std::strtof(value(0).c_str(), nullptr);
    EXPECT_NEAR(v0, -1.0f / (1.0f + 9.9f * 9.9f), 1e-5);
    for (int row : {6, 9, 12, 15, 18, 21, 24}) {
        const std::string label = cells(screens[0], row, 1, 8);
        EXPECT_EQ(label.find_first_of("%IN"), std::string::npos) << label;
        EXPECT_LT(std::fabs(std::strtof(label.c_str(), nullptr)), 1.0f) << label;
    }
}

// One bit-image column command as the dump sends it.
struct Column {
    int density;
    int pattern;
};

// Splits the dump into its bands of column commands; checks the frame
// around them (27 65 8, CR LF, the margin, CR LF and the margin after each
// band, 27 65 13 10 at the end).
std::vector<std::vector<Column>> parseDump(const std::string& bytes, int margin, int columns) {
    std::vector<std::vector<Column>> bands;
    const std::string blanks(size_t(margin), ' ');
    const std::string head = std::string{27, 65, 8} + "\r\n" + blanks;
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    size_t at = head.size();
    const std::string closing{27, 65, 13, 10};
    while (at + closing.size() < bytes.size() || bytes.compare(at, closing.size(), closing) != 0) {
        std::vector<Column> band;
        for (int x = 0; x < columns; ++x) {
            if (at + 6 > bytes.size() || bytes[at] != 27 || bytes[at + 1] != 42 || bytes[at + 3] != 1 ||
                bytes[at + 4] != 0) {
                ADD_FAILURE() << "no column command at byte " << at;
                return bands;
            }
            band.push_back({int(uint8_t(bytes[at + 2])), int(uint8_t(bytes[at + 5]))});
            at += 6;
        }
        bands.push_back(band);
        EXPECT_EQ(bytes.substr(at, 2 + blanks.size()), "\r\n" + blanks);
        at += 2 + blanks.size();
        if (bands.size() > 100) break;
    }
    EXPECT_EQ(bytes.substr(at), closing);
    return bands;
}

TEST(SensitivityGraphRun, PrintedDumpIsTheScreen) {
    GraphRun r;
    const RgbImage picture = r.runWithPicture(kToGraph + "\"p\" snap Enter");
    // The prompt over the legend, then the legend again.
    EXPECT_EQ(cells(r.screens()[0], 1, 26, 34), "    Set Printer and Press a key...");
    EXPECT_EQ(cells(r.screens()[0], 1, 65, 12), "[Esc]:Cancel");
    EXPECT_EQ(cells(r.finalScreen(), 1, 26, 7), "[L]oad,");

    // Columns 1 ... 639, rows 1 ... 199: 24 bands, density 1, margin 4.
    const auto bands = parseDump(r.printed(), 4, 639);
    ASSERT_EQ(bands.size(), 24u);
    ASSERT_EQ(picture.width, 640);
    auto lit = [&](int x, int y) { return picture.rgb[(size_t(y) * 640 + size_t(x)) * 3] != 0; };
    // Band 0 holds the prompt's row; from band 1 on the dump is the screen.
    for (size_t b = 1; b < bands.size(); ++b)
        for (int x = 1; x <= 639; ++x) {
            int p = 0;
            for (int k = 1; k <= 8; ++k) p = p * 2 + (lit(x, 1 + 8 * int(b) + k) ? 1 : 0);
            if (p == 13) p = 14;
            ASSERT_EQ(bands[b][size_t(x - 1)].density, 1);
            ASSERT_EQ(bands[b][size_t(x - 1)].pattern, p) << "band " << b << " column " << x;
        }
}

TEST(SensitivityGraphRun, PrintedDumpInVgaModeAndCancelled) {
    {
        GraphRun r(kVga);
        ASSERT_EQ(r.run(kToGraph + "\"P\" Enter"), 0) << r.output();
        // Rows 1 ... 478: 59 bands of 639 columns, density 6.
        const auto bands = parseDump(r.printed(), 4, 639);
        ASSERT_EQ(bands.size(), 59u);
        EXPECT_EQ(bands[10][100].density, 6);
    }
    {
        GraphRun r;
        ASSERT_EQ(r.run(kToGraph + "\"p\" Esc"), 0) << r.output();
        EXPECT_EQ(r.printed(), "");
        EXPECT_EQ(cells(r.finalScreen(), 1, 26, 7), "[L]oad,");
    }
}

}  // namespace
}  // namespace koru
