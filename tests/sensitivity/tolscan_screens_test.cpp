// Scripted runs of tolscan: element selection, the |H(jw)| menu with its
// value lists, the sweep counter, the .SNS and .GRF files, the Q and wo
// screen, the printer copies and the write-back of DATAFILE.DAT on exit.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <regex>

#include "support/circuit_fixtures.h"
#include "support/classic_filters.h"
#include "common/frequency_grid.h"
#include "common/number_format.h"
#include "platform/dos_files.h"
#include "sensitivity/h_menu.h"
#include "sensitivity/qwo.h"
#include "sensitivity/sensitivity_sweep.h"
#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/png.h"
#include "support/golden_image.h"
#include "support/program_run.h"

namespace koru {
namespace {

using test::cells;
using test::element;
using test::trimmedRow;
namespace fs = std::filesystem;

// tolscan in a fresh folder with a CGA CARD____.DAT and an empty data path.
struct TolscanRun : test::ProgramRun {
    TolscanRun() : ProgramRun("tolscan") { write("CARD____.DAT", "2,1,1,\"\"\r\n"); }
    void copyExample() { ProgramRun::copyExample("sallen_key"); }
    void writeCircuit(const NetworkFunction& model, const CircuitMatrix& matrix) const {
        write("DATAFILE.DAT", writeNetworkFunction(model));
        write("MATRIX.DAT", formatCircuitMatrix(matrix));
    }
};

std::string shown(const std::string& cp437) { return cp437ToUtf8(cp437); }

const std::string kExample = std::string(KORU_EXAMPLES) + "/sallen_key/";
const std::string kTone = "tone 500 1";

// Main menu and |H(jw)| menu keys.
const std::string kToQwo = "Down Enter ";
const std::string kToH = "Down Down Enter ";
const std::string kSelectR1 = "Down Enter ";
const std::string kExit = "Esc ";

// The example circuit in memory, for the numbers the screens must show.
struct Example {
    NetworkFunction nf;
    NodeIndexTable table;
    CircuitMatrix matrix;
    DerivativeStamp stamp;
    explicit Example(const NetworkFunction& model) : nf(model) {
        buildNodeIndex(nf, table);
        DosFiles files;
        readCircuitMatrix(files, kExample + "MATRIX.DAT", matrix, table.nodeCount());
    }
    Example(const NetworkFunction& model, const CircuitMatrix& m) : nf(model), matrix(m) { buildNodeIndex(nf, table); }
    Example() : Example(readNetworkFunction(DosFiles(), kExample + "DATAFILE.DAT")) {}
    void select(int element) {
        ASSERT_EQ(buildDerivativeStamp(nf, table, element, matrix.matrixSize, stamp), StampStatus::ok);
    }
    SensitivityValues sweep(const SweepSettings& s) {
        SensitivityValues v;
        SensitivityWorkspace work;
        computeSensitivityValues(matrix, table, stamp, nf.params[BlockEntry::SensitivityFactor], buildFrequencyGrid(SweepVariant::Tolscan, s), work, v);
        return v;
    }
};

SweepSettings logSweep(float lower, float upper, int points) {
    SweepSettings s;
    s.lowerFrequency = lower;
    s.upperFrequency = upper;
    s.pointCount = static_cast<int16_t>(points);
    return s;
}

// Every number written in a text (fixed or with an exponent).
std::vector<double> numbersIn(const std::string& text) {
    static const std::regex number(R"([-+]?\d*\.?\d+(?:E[-+]\d+)?)");
    std::vector<double> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod(it->str()));
    return out;
}

std::vector<std::string> splitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

// Network-function and matrix of an RC ladder of 23 elements: V1 at node 1,
// then R2 (1-2), C3 (2-0), R4 (2-3), C5 (3-0), ... R22 (11-12), C23 (12-0).
struct Ladder {
    NetworkFunction nf;
    CircuitMatrix matrix;
    Ladder() {
        std::vector<ElementRecord> elements{element("V1", 1, 1, 0)};
        for (int k = 2; k <= 23; ++k) {
            const int node = k / 2;
            if (k % 2 == 0) elements.push_back(element("R" + std::to_string(k), 1, node, node + 1));
            else elements.push_back(element("C" + std::to_string(k), 1, node + 1, 0));
        }
        nf = test::network(elements, 12, 0);
        nf.title = "RC ladder";
        nf.sourceFile = "LADDER.CIR";
        nf.nodeCount = 12;
        nf.params[BlockEntry::FrequencyMode] = 1;
        nf.params[BlockEntry::NormalizingFrequency] = 1000;
        nf.params[BlockEntry::FunctionDegree] = 0;
        test::setFunction(nf, {1}, test::unitLadderDenominator(11));
        NodeIndexTable table;
        buildNodeIndex(nf, table);
        matrix = test::buildMatrix(nf, table);
    }
};

// ---------------------------------------------------------------------------
// Element selection

TEST(TolscanSelection, KeysAndTonesOnTwentyThreeElements) {
    TolscanRun run;
    Ladder ladder;
    run.writeCircuit(ladder.nf, ladder.matrix);
    // Up and PgDn on the first page cannot move; "P" acts as Down, "p" does
    // nothing; PgUp shows elements 21 ... 40; Down stops at 23; PgUp there
    // cannot move; PgDn goes back; V1 is a wrong selection; R2 is accepted.
    ASSERT_EQ(run.run("Enter snap Up PgDn Down \"P\" \"p\" snap PgUp snap Down Down Down PgUp snap "
                      "PgDn snap Enter snap Space Down Enter " + kToQwo + "Enter snap"),
              0)
        << run.output();
    const auto& s = run.screens();
    ASSERT_GE(s.size(), 7u);

    const auto& first = s[0];
    EXPECT_EQ(cells(first, 1, 15, 50), "  ****  SELECT ELEMENT OF NETWORK TOPOLOGY  ****  ");
    EXPECT_EQ(trimmedRow(first, 2), " File:LADDER.CIR             Title:RC ladder");
    EXPECT_EQ(cells(first, 3, 30, 22), " Elements of Topology ");
    EXPECT_EQ(cells(first, 4, 2, 71), "Num  Element   Node A  Node B   Node C  Node D     Value           Code");
    EXPECT_EQ(first[4], "│ 1    V1        1       0        0       0       1                 :          │");
    EXPECT_EQ(cells(first, 24, 1, 11), "│ 20   R20 ");
    EXPECT_EQ(trimmedRow(first, 25),
              " [ ↑,↓,PgUp,PgDn ]:Choice         [Enter]:Select           [Esc]:Exit");

    const auto& second = s[2];
    EXPECT_EQ(cells(second, 5, 1, 20), "│ 21   C21       11 ");
    EXPECT_EQ(cells(second, 7, 1, 20), "│ 23   C23       12 ");
    EXPECT_EQ(second[7], "│ 24             0       0        0       0       0                 :          │");
    EXPECT_EQ(cells(second, 24, 1, 6), "│ 40  ");
    EXPECT_EQ(trimmedRow(second, 25), trimmedRow(first, 25));
    EXPECT_EQ(s[4][4], first[4]);  // PgDn: the first page again

    EXPECT_EQ(trimmedRow(s[5], 25),
              " *** Wrong Selection !!.      Select only Elements : (L),(R),(C),(G).");
    // The tones of the four moves that cannot be made, the beep of the wrong
    // selection, then the beep of the Q and wo screen's pause.
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{kTone, kTone, kTone, kTone, "beep", "beep"}));

    // The accepted element is the one the Q and wo screen shows.
    EXPECT_EQ(cells(s[6], 4, 2, 10), " 2    R2  ");
}

// Row 2 is one bar in 9 on 2 from column 1 to 80: no gap between the file
// name and the title.
TEST(TolscanSelection, FileAndTitleBarIsUnbroken) {
    TolscanRun run;
    Ladder ladder;
    run.writeCircuit(ladder.nf, ladder.matrix);
    ASSERT_EQ(run.run("Enter", "--screen-png sel.png"), 0) << run.output();
    const RgbImage picture = test::readPngFile((run.dir() / "sel.png").string());
    const int cellWidth = picture.width / 80, cellHeight = picture.height / 25;
    const Rgb green = paletteColor(2);
    for (int column = 1; column <= 80; ++column) {
        // The top pixel row of a letter cell is its background.
        const size_t at = 3 * (size_t(cellHeight) * size_t(picture.width) + size_t((column - 1) * cellWidth));
        EXPECT_EQ(picture.rgb[at + 0], green.r) << "column " << column;
        EXPECT_EQ(picture.rgb[at + 1], green.g) << "column " << column;
        EXPECT_EQ(picture.rgb[at + 2], green.b) << "column " << column;
    }
}

TEST(TolscanSelection, RefusedElementsAndEscLeaveNoSelection) {
    struct Case {
        const char* name;
        float value;
        const char* message;
    };
    const Case cases[] = {
        {"r1", 1, " *** Wrong Selection !!.      Select only Elements : (L),(R),(C),(G)."},
        {"R1", 0, " *** Resistor R1 has the value 0: its sensitivity cannot be computed."},
    };
    for (const Case& c : cases) {
        TolscanRun run;
        run.copyExample();
        NetworkFunction nf = readNetworkFunction(DosFiles(), kExample + "DATAFILE.DAT");
        nf.elements[1].name = c.name;
        nf.elements[1].value = c.value;
        run.write("DATAFILE.DAT", writeNetworkFunction(nf));
        // Refused, then Esc: the |H(jw)| menu is not reached, and asking for
        // it again shows the selection screen again.
        ASSERT_EQ(run.run(kToH + kSelectR1 + "snap Space Esc snap " + kToH + "snap Esc Esc"), 0) << run.output();
        ASSERT_EQ(run.screens().size(), 4u) << c.name;
        EXPECT_EQ(trimmedRow(run.screens()[0], 25), c.message) << c.name;
        EXPECT_EQ(cells(run.screens()[1], 1, 23, 32), "  ******   SENSITIVITY   ****** ") << c.name;
        EXPECT_EQ(cells(run.screens()[2], 1, 15, 50), "  ****  SELECT ELEMENT OF NETWORK TOPOLOGY  ****  ")
            << c.name;
        EXPECT_EQ(run.sounds(), std::vector<std::string>{"beep"}) << c.name;
    }
}

// Esc after paging restores the element selected before; the screen then
// opens on the page that holds it (not on the page left with Esc).
TEST(TolscanSelection, EscAfterPagingReopensOnTheSelectedElement) {
    TolscanRun run;
    Ladder ladder;
    run.writeCircuit(ladder.nf, ladder.matrix);
    ASSERT_EQ(run.run("Enter Down Enter Enter PgUp Down Esc Enter snap Esc " + kToQwo + "Enter snap"), 0)
        << run.output();
    ASSERT_EQ(run.screens().size(), 3u);
    EXPECT_EQ(cells(run.screens()[0], 5, 1, 8), "│ 1    V");
    EXPECT_EQ(cells(run.screens()[1], 4, 2, 10), " 2    R2  ");
}

// ---------------------------------------------------------------------------
// |H(jw)| menu: lists, files, sweep

// The form keeps the stored settings it accepts and replaces only the ones
// it would refuse: a lower frequency of 0 and 500 points give way, the upper
// frequency of 50 stays.
TEST(TolscanForm, OnlyRefusedStoredSettingsGiveWay) {
    TolscanRun run;
    Ladder ladder;
    ladder.nf.params[BlockEntry::TolscanLowerFrequency] = 0;
    ladder.nf.params[BlockEntry::TolscanUpperFrequency] = 50;
    ladder.nf.params[BlockEntry::TolscanPointCount] = 500;
    run.writeCircuit(ladder.nf, ladder.matrix);
    ASSERT_EQ(run.run(kToH + kSelectR1 + "Down Down Enter snap"), 0) << run.output();
    const test::Screen& form = run.screens()[0];
    EXPECT_EQ(cells(form, 6, 50, 4), " .1 ");
    EXPECT_EQ(cells(form, 8, 50, 4), " 50 ");
    EXPECT_EQ(cells(form, 10, 50, 4), " 10 ");
}

TEST(TolscanValueList, TwentyTwoPointsFillOnePageThenTheSaveOffer) {
    TolscanRun run;
    run.copyExample();
    // Display List of Values; the form: keep scale and frequencies, 22 points.
    ASSERT_EQ(run.run(kToH + kSelectR1 + "Down Down Enter Enter Enter Enter Enter \"22\" Enter Enter Esc "
                      "snap Space snap \"S\" Enter Esc " + kExit),
              0)
        << run.output();
    ASSERT_EQ(run.screens().size(), 3u);
    const auto& page = run.screens()[0];
    EXPECT_EQ(trimmedRow(page, 1), "Num              FREQUENCY (x 1KHz)       SENSITIVITY");
    EXPECT_EQ(page[1], shown(std::string(80, '\xc4')));
    EXPECT_EQ(page[24], " [A key]:Continue.       [Esc]:Exit.                       File:SALKEY.CIR      ");

    Example ex;
    ex.select(2);
    const SweepSettings settings = logSweep(.1f, 10, 22);
    const std::vector<float> grid = buildFrequencyGrid(SweepVariant::Tolscan, settings);
    const SensitivityValues expected = ex.sweep(settings);
    for (int i = 1; i <= 22; ++i) {
        const std::string row = page[size_t(i + 1)];
        EXPECT_EQ(cells(page, i + 2, 1, int(formatSingle(float(i)).size())), formatSingle(float(i))) << i;
        const auto numbers = numbersIn(row.substr(14));
        ASSERT_EQ(numbers.size(), 2u) << row;
        EXPECT_FLOAT_EQ(float(numbers[0]), grid[size_t(i - 1)]) << row;
        EXPECT_NEAR(numbers[1], expected.value[size_t(i - 1)], 1e-6 * std::fabs(expected.value[size_t(i - 1)])) << row;
    }
    EXPECT_EQ(cells(page, 3, 1, 64), " 1            " + formatPictureSingle("   ##.#######^^^^        ", .1f) +
                                         formatPictureSingle("   ##.#######^^^^        ", expected.value[0]));

    // After the key the page is cleared and the save offer stands alone.
    const auto& offer = run.screens()[1];
    EXPECT_EQ(trimmedRow(offer, 1), trimmedRow(page, 1));
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(trimmedRow(offer, row), "") << row;
    const std::string saveOffer = " [S]: Save List of Values in File          [Esc]: Exit";
    EXPECT_EQ(offer[24], saveOffer + std::string(80 - saveOffer.size(), ' '));

    // The .GRF file: one line per point, hertz and the value; the values
    // agree with a finite difference of |H| in double precision.
    const auto lines = run.lines("SALKEY.GRF");
    ASSERT_EQ(lines.size(), 22u);
    for (int i = 1; i <= 22; ++i) {
        const auto items = numbersIn(lines[size_t(i - 1)]);
        ASSERT_EQ(items.size(), 2u) << lines[size_t(i - 1)];
        EXPECT_FLOAT_EQ(float(items[0]), grid[size_t(i - 1)] * 1000) << i;
        EXPECT_EQ(float(items[1]), expected.value[size_t(i - 1)]) << i;
        const double difference = test::sensitivityByDifference(ex.matrix, ex.nf, ex.table, 2, grid[size_t(i - 1)]);
        EXPECT_NEAR(items[1], difference, 1e-5 + 1e-4 * std::fabs(difference)) << i;
    }

    // Exit stored the settings in entries 28 ... 31 and entry 11.
    const NetworkFunction written = readNetworkFunction(DosFiles(), (run.dir() / "DATAFILE.DAT").string());
    EXPECT_EQ(written.params[BlockEntry::TolscanUpperFrequency], 10);
    EXPECT_EQ(written.params[BlockEntry::TolscanLowerFrequency], .1f);
    EXPECT_EQ(written.params[BlockEntry::TolscanPointCount], 22);
    EXPECT_EQ(written.params[BlockEntry::TolscanLinearScale], 0);
    EXPECT_EQ(written.params[BlockEntry::ProgramFlag], 1);
}

TEST(TolscanValueList, EscAtThePagePromptEndsTheListWithoutSaveOffer) {
    TolscanRun run;
    run.copyExample();
    ASSERT_EQ(run.run(kToH + kSelectR1 + "Down Down Enter Esc Esc snap " + kExit + kExit), 0) << run.output();
    EXPECT_EQ(cells(run.screens()[0], 1, 16, 45), "  ******   SENSITIVITY  OF  |H(jw)|   ****** ");
    EXPECT_FALSE(run.exists("SALKEY.GRF"));
}

TEST(TolscanValueList, PrintedListBytes) {
    TolscanRun run;
    run.copyExample();
    // Print List of Values with the 50 points of the file.
    ASSERT_EQ(run.run(kToH + kSelectR1 + "Down Down Down Enter Esc snap Space snap " + kExit + kExit), 0)
        << run.output();
    ASSERT_EQ(run.screens().size(), 3u);
    EXPECT_EQ(run.screens()[0][24], " Set Printer and press any key when you are Ready...       [Esc]:Cancel.        ");

    const std::string& p = run.printed();
    ASSERT_EQ(p.substr(0, 4), "\x1b" "A\r\n");
    const auto lines = splitCrLf(p.substr(4));
    ASSERT_EQ(lines.size(), 5u + 50u);
    const std::string rule(80, '\xc4');
    EXPECT_EQ(lines[0], "                   *** SENSITIVITY  OF  |H(jw)| ***");
    EXPECT_EQ(lines[1], "File:SALKEY.CIR         Title: Sallen-Key low-pass, unity gain, Butterworth");
    EXPECT_EQ(lines[2], rule);
    EXPECT_EQ(lines[3], "Num              FREQUENCY (x 1KHz)         SENSITIVITY");
    EXPECT_EQ(lines[4], rule);

    Example ex;
    ex.select(2);
    const SensitivityValues expected = ex.sweep(logSweep(.1f, 10, 50));
    EXPECT_EQ(lines[5], " 1             " + formatPictureSingle("   ##.#######^^^^        ", .1f) +
                            formatPictureSingle("   ##.#######^^^^        ", expected.value[0]));
    for (int i = 1; i <= 50; ++i) {
        const std::string& line = lines[size_t(4 + i)];
        EXPECT_EQ(line.substr(0, 15), formatSingle(float(i)) + std::string(15 - formatSingle(float(i)).size(), ' '));
        const auto numbers = numbersIn(line.substr(15));
        ASSERT_EQ(numbers.size(), 2u) << line;
        EXPECT_NEAR(numbers[1], expected.value[size_t(i - 1)], 1e-6 * std::fabs(expected.value[size_t(i - 1)])) << line;
    }
}

// A point where H(jw) = 0 (a series L-C to ground resonating at w = 1 on
// the output node) is marked in the lists and left out of the .GRF file.
TEST(TolscanValueList, PointWithoutValueIsMarked) {
    NetworkFunction nf = test::network({element("V1", 1, 1, 0), element("R1", 1, 1, 2), element("L1", 1, 2, 3),
                                        element("C1", 1, 3, 0)},
                                       2, 0);
    nf.sourceFile = "NOTCH.CIR";
    nf.nodeCount = 3;
    nf.params[BlockEntry::NormalizingFrequency] = 1000;
    test::setFunction(nf, {1, 0, 1}, {1, 1, 1});  // (s^2 + 1) / (s^2 + s + 1)
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    TolscanRun run;
    run.writeCircuit(nf, test::buildMatrix(nf, table));
    // Lower 1, upper 10, 5 points: w = 1 is grid point 1.
    ASSERT_EQ(run.run(kToH + kSelectR1 + "Down Down Enter Enter Enter \"1\" Enter \"10\" Enter \"5\" Enter Enter Esc "
                      "snap \"s\" Enter " + kExit + kExit),
              0)
        << run.output();
    const auto& page = run.screens()[0];
    EXPECT_EQ(trimmedRow(page, 3), " 1                1.0000000E+00           *** no value ***");
    for (int row = 4; row <= 7; ++row) EXPECT_EQ(numbersIn(trimmedRow(page, row)).size(), 3u) << row;
    // The .GRF file has the other four points (frequencies in hertz).
    const auto grid = buildFrequencyGrid(SweepVariant::Tolscan, logSweep(1, 10, 5));
    const auto lines = run.lines("NOTCH.GRF");
    ASSERT_EQ(lines.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(float(numbersIn(lines[k])[0]), grid[k + 1] * 1000) << k;
}

// A ladder of 30 RC sections (32 unknowns) from w = .01 to 10: |H| falls
// to about 1E-30, where |H|^2 is far below the smallest normal single. The
// printed list has a value at every point, and each matches the central
// difference in double precision.
TEST(TolscanValueList, DeepStopBandOfALadderHasValues) {
    const int sections = 30;
    std::vector<ElementRecord> elements{element("V1", 1, 1, 0)};
    for (int k = 1; k <= sections; ++k) {
        elements.push_back(element("R" + std::to_string(k), 1, k, k + 1));
        elements.push_back(element("C" + std::to_string(k), 1, k + 1, 0));
    }
    NetworkFunction nf = test::network(elements, float(sections + 1), 0);
    nf.title = "RC ladder";
    nf.sourceFile = "LADDER.CIR";
    nf.nodeCount = sections + 1;
    nf.params[BlockEntry::TolscanLowerFrequency] = .01f;
    nf.params[BlockEntry::TolscanUpperFrequency] = 10;
    nf.params[BlockEntry::TolscanPointCount] = 50;
    test::setFunction(nf, {1}, test::unitLadderDenominator(sections));
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    const CircuitMatrix matrix = test::buildMatrix(nf, table);
    TolscanRun run;
    run.writeCircuit(nf, matrix);
    ASSERT_EQ(run.run(kToH + kSelectR1 + "Down Down Down Enter Esc Space " + kExit + kExit), 0) << run.output();
    const std::string& p = run.printed();
    EXPECT_EQ(p.find("no value"), std::string::npos);
    const auto lines = splitCrLf(p.substr(4));
    ASSERT_EQ(lines.size(), 5u + 50u);
    const auto grid = buildFrequencyGrid(SweepVariant::Tolscan, logSweep(.01f, 10, 50));
    double smallest = 1;
    for (int i = 1; i <= 50; ++i) {
        const auto numbers = numbersIn(lines[size_t(4 + i)].substr(15));
        ASSERT_EQ(numbers.size(), 2u) << lines[size_t(4 + i)];
        const float w = grid[size_t(i - 1)];
        smallest = std::min(smallest, std::abs(test::responseDouble(matrix, nf, table, 2, 1, {0, w})));
        const double expected = test::sensitivityByDifference(matrix, nf, table, 2, w);
        EXPECT_NEAR(numbers[1], expected, 1E-3 + 1E-3 * std::fabs(expected)) << "w = " << w;
    }
    EXPECT_LT(smallest, 1E-25);  // deep enough for the case
}

TEST(TolscanSaveData, SnsFileHoldsTheMatrix) {
    TolscanRun run;
    run.copyExample();
    ASSERT_EQ(run.run(kToH + kSelectR1 + "Down Down Down Down Enter snap ~Space " + kExit + kExit), 0) << run.output();
    EXPECT_EQ(trimmedRow(run.screens()[0], 1), "Saving With Name :SALKEY.SNS");
    CircuitMatrix original;
    readCircuitMatrix(DosFiles(), kExample + "MATRIX.DAT", original);
    EXPECT_EQ(run.read("SALKEY.SNS"), formatCircuitMatrix(original));
}

TEST(TolscanSaveData, NamesForShortSourceFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"SALKEY.CIR", "SALKEY.SNS"}, {"FILTER", "FI.SNS"}, {"A.C", "A.SNS"},
        {"AB", "AB.SNS"},             {"", "TOLSCAN.SNS"},  {".CIR", "TOLSCAN.SNS"},
        // Only the base name: the file stays in the current directory.
        {"..\\elsewhere\\VICTIM.CIR", "VICTIM.SNS"}, {"/tmp/x/VICTIM.CIR", "VICTIM.SNS"},
        {"C:VICTIM.CIR", "VICTIM.SNS"},                {"D:\\WORK\\", "TOLSCAN.SNS"},
        {"..\\..", "TOLSCAN.SNS"},                     {"a/..CIR", "TOLSCAN.SNS"},
    };
    for (const auto& [source, name] : cases) EXPECT_EQ(sensitivityDataName(source), name) << source;

    TolscanRun run;
    run.copyExample();
    NetworkFunction nf = readNetworkFunction(DosFiles(), kExample + "DATAFILE.DAT");
    nf.sourceFile = "";
    run.write("DATAFILE.DAT", writeNetworkFunction(nf));
    ASSERT_EQ(run.run(kToH + kSelectR1 + "Down Down Down Down Enter " + kExit + kExit), 0) << run.output();
    EXPECT_TRUE(run.exists("TOLSCAN.SNS"));
}

TEST(TolscanSaveData, TheSourceFileFieldCannotSendTheFileElsewhere) {
    struct Case {
        const char* sourceFile;
        const char* shown;     // after "Saving With Name :"
        const char* written;   // in the current directory ("" = nothing)
        const char* message;   // row 2 ("" = saved)
    };
    const Case cases[] = {
        {"..\\elsewhere\\VICTIM.CIR", "VICTIM.SNS", "VICTIM.SNS", ""},
        {"elsewhere/VICTIM.CIR", "VICTIM.SNS", "VICTIM.SNS", ""},
        {"V\x01X.CIR", "V\\x01X.SNS", "", " Not saved: the name holds a control character"},
    };
    for (const Case& c : cases) {
        TolscanRun run;
        run.copyExample();
        fs::create_directory(run.dir() / "elsewhere");
        run.write("elsewhere/VICTIM.SNS", "kept");
        NetworkFunction nf = readNetworkFunction(DosFiles(), kExample + "DATAFILE.DAT");
        nf.sourceFile = c.sourceFile;
        run.write("DATAFILE.DAT", writeNetworkFunction(nf));
        const std::string more = *c.message ? "Space " : "";
        ASSERT_EQ(run.run(kToH + kSelectR1 + "Down Down Down Down Enter snap ~Space " + more + kExit + kExit), 0)
            << run.output();
        EXPECT_EQ(trimmedRow(run.screens()[0], 1), std::string("Saving With Name :") + c.shown) << c.sourceFile;
        EXPECT_EQ(trimmedRow(run.screens()[0], 2), c.message) << c.sourceFile;
        EXPECT_EQ(run.read("elsewhere/VICTIM.SNS"), "kept") << c.sourceFile;
        if (*c.written) {
            EXPECT_TRUE(run.exists(c.written)) << c.sourceFile;
        }
        for (const auto& e : fs::directory_iterator(run.dir() / "elsewhere"))
            EXPECT_EQ(e.path().filename(), "VICTIM.SNS") << c.sourceFile;
    }
}

TEST(TolscanStartup, MatrixTooSmallForTheNodesStopsWithAMessage) {
    TolscanRun run;
    run.copyExample();
    run.write("MATRIX.DAT", "2\r\n0\r\n1,0\r\n0,0\r\n0\r\n0,0\r\n1,0\r\n");
    EXPECT_EQ(run.run("Enter"), 1);
    EXPECT_NE(run.output().find("MATRIX.DAT"), std::string::npos) << run.output();
    EXPECT_NE(run.output().find("line 1"), std::string::npos) << run.output();
}

// A MATRIX.DAT left from another example in the folder: tolscan stops at
// start-up with a message naming both files and how to make them agree,
// computes nothing and writes nothing. The same circuit imported again
// (sallen_key_import is sallen_key) is accepted.
TEST(TolscanStartup, MatrixOfAnotherNetworkStopsWithAMessage) {
    const struct {
        const char* folder;
        const char* matrixFrom;
        bool agree;
    } cases[] = {
        {"sallen_key", "rlc_bandpass", false}, {"sallen_key", "rc_ladder", false},
        {"rc_ladder", "sallen_key", false},    {"rlc_bandpass", "tow_thomas", false},
        {"sallen_key", "tow_thomas", false},   // differs by .5 % at the lowest point
        {"sallen_key", "sallen_key_import", true},
        {"rc_ladder", "rc_ladder", true},
    };
    for (const auto& c : cases) {
        TolscanRun run;
        run.ProgramRun::copyExample(c.folder);
        const std::string before = run.read("DATAFILE.DAT");
        CircuitMatrix other;
        readCircuitMatrix(DosFiles(), std::string(KORU_EXAMPLES) + "/" + c.matrixFrom + "/MATRIX.DAT", other);
        run.write("MATRIX.DAT", formatCircuitMatrix(other));
        if (c.agree) {
            EXPECT_EQ(run.run(kExit), 0) << c.folder << " " << run.output();
            continue;
        }
        EXPECT_EQ(run.run("Enter " + kExit), 1) << c.folder << " with " << c.matrixFrom;
        const std::string& out = run.output();
        EXPECT_NE(out.find("MATRIX.DAT and DATAFILE.DAT describe different networks"), std::string::npos) << out;
        EXPECT_NE(out.find("Import the circuit again to write both files."), std::string::npos) << out;
        EXPECT_EQ(run.read("DATAFILE.DAT"), before) << c.folder;
    }
}

// ---------------------------------------------------------------------------
// Q and wo

// The example's element table with other zero and pole lists (the screen
// evaluates the matrix at the roots it is given), the function with those
// zeros and poles, and a node count to be recomputed; with a matrix that
// realizes that function (the two files must agree: tolscan refuses a pair
// of two networks).
struct WithRoots {
    NetworkFunction nf;
    CircuitMatrix matrix;
};

WithRoots withRoots(std::vector<Root> zeros, std::vector<Root> poles) {
    WithRoots w;
    w.nf = readNetworkFunction(DosFiles(), kExample + "DATAFILE.DAT");
    w.nf.nodeCount = 9;
    auto product = [](const std::vector<Root>& roots) {
        std::vector<std::complex<double>> r;
        for (const Root& z : roots) r.emplace_back(z.re, z.im);
        std::vector<double> c;
        for (std::complex<double> x : test::fromRoots(r)) c.push_back(x.real());
        return c;
    };
    test::setFunction(w.nf, product(zeros), product(poles));
    w.nf.zeros = std::move(zeros);
    w.nf.poles = std::move(poles);
    NodeIndexTable table;
    buildNodeIndex(w.nf, table);
    CircuitMatrix example;
    readCircuitMatrix(DosFiles(), kExample + "MATRIX.DAT", example, table.nodeCount());
    w.matrix = test::realizationMatrix(w.nf.numerator, w.nf.denominator, example.matrixSize, table.outputIndexPlus);
    return w;
}

void writeWithRoots(const TolscanRun& run, const WithRoots& w) {
    run.writeCircuit(w.nf, w.matrix);
}

const std::vector<Root> kZeros{{0, 2}, {0, 0}, {0, -2}};
const std::vector<Root> kPoles{{-1, 0}, {-.5, 3}, {-1, 0}, {-.5, -3}};
const std::string kSelectC1 = "Down Down Down Enter ";

std::string headingOf(const std::string& word) {
    return std::string(11, ' ') + word + std::string(16, ' ') + "Q" + std::string(12, ' ') + "wo" +
           std::string(10, ' ') + "Sens(Q)" + std::string(7, ' ') + "Sens(wo) ";
}

// The numbers of a row of values agree with the sensitivity core.
void expectRowValues(const std::string& row, int v, const QwoRow& expected) {
    const auto root = numbersIn(row.substr(0, 27));
    ASSERT_EQ(root.size(), 3u) << row;
    EXPECT_EQ(root[0], v) << row;
    EXPECT_NEAR(root[1], expected.root.re, 1e-4 * std::fabs(expected.root.re) + 1e-12) << row;
    EXPECT_NEAR(root[2], expected.root.im, 1e-4 * std::fabs(expected.root.im) + 1e-12) << row;
    std::vector<double> want;
    if (!expected.onImaginaryAxis) want.push_back(expected.q);
    want.push_back(expected.wo);
    if (!expected.onImaginaryAxis) want.push_back(expected.sensitivityQ);
    want.push_back(expected.sensitivityWo);
    const auto shownValues = numbersIn(row.substr(27));
    ASSERT_EQ(shownValues.size(), want.size()) << row;
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(shownValues[k], want[k], 1e-4 * std::fabs(want[k]) + 1e-12) << row << " item " << k;
}

TEST(TolscanQwo, RowKindsNumbersAndTheSortedRootsWrittenOnExit) {
    TolscanRun run;
    run.copyExample();
    writeWithRoots(run, withRoots(kZeros, kPoles));
    ASSERT_EQ(run.run(kToQwo + kSelectC1 + "Enter snap Space Esc " + kExit), 0) << run.output();
    ASSERT_EQ(run.screens().size(), 2u);
    const auto& s = run.screens()[0];
    EXPECT_EQ(cells(s, 1, 20, 38), " *** SENSITIVITY  OF  Q  and  wo  *** ");
    const std::string heading = "Num   Element     Node A     Node B        Value           Comment";
    EXPECT_EQ(s[2], "│" + heading + std::string(79 - heading.size(), ' '));
    // Node A and B as matrix indices (nodes 2 and 4 of the file).
    const std::string element = " 4    C1           2         4              1.414214";
    EXPECT_EQ(s[3], "│" + element + std::string(78 - element.size(), ' ') + "│");
    EXPECT_EQ(s[5], headingOf("Zeros"));
    EXPECT_EQ(trimmedRow(s, 10), "");
    EXPECT_EQ(s[10], headingOf("Poles"));
    EXPECT_EQ(trimmedRow(s, 25), " Press a Key to Continue..");

    // Zeros sorted: the origin, -2j, +2j.
    EXPECT_EQ(s[6], " 1. +0.0000E+00 +0.0000E+00   ----         ----         ----           ----     ");
    EXPECT_EQ(cells(s, 8, 28, 13), "   infinite  ");
    EXPECT_EQ(cells(s, 8, 54, 13), "   infinite  ");
    EXPECT_EQ(s[8], " 3. +0.0000E+00 +2.0000E+00     >>           >>           >>           >>       ");
    // Poles sorted: the double real pole, then the pair; partners show ">>".
    EXPECT_EQ(cells(s, 13, 28, 53), "     >>           >>           >>           >>       ");
    EXPECT_EQ(cells(s, 15, 28, 53), cells(s, 13, 28, 53));
    EXPECT_EQ(trimmedRow(s, 16), "");

    const WithRoots w = withRoots(kZeros, kPoles);
    Example ex(w.nf, w.matrix);
    ex.select(4);
    std::vector<Root> zeros = kZeros, poles = kPoles;
    sortRoots(zeros);
    sortRoots(poles);
    const auto zeroRows = computeQwoRows(zeros, ex.matrix, ex.table, ex.stamp, 1);
    const auto poleRows = computeQwoRows(poles, ex.matrix, ex.table, ex.stamp, 1);
    expectRowValues(s[7], 2, zeroRows[1]);
    expectRowValues(s[11], 1, poleRows[0]);
    expectRowValues(s[13], 3, poleRows[2]);
    EXPECT_EQ(cells(s, 12, 1, 27), " 1. -10.000E-01 +00.000E+00");

    // Exit wrote the sorted lists, the recomputed node count and the
    // sweep settings as read.
    const NetworkFunction written = readNetworkFunction(DosFiles(), (run.dir() / "DATAFILE.DAT").string());
    EXPECT_EQ(written.zeros, zeros);
    EXPECT_EQ(written.poles, poles);
    EXPECT_EQ(written.nodeCount, 4);
    EXPECT_EQ(written.elements[3].nodes, (std::array<int16_t, 4>{2, 4, 0, 0}));
    EXPECT_EQ(written.params[BlockEntry::TolscanUpperFrequency], 10);
    EXPECT_EQ(written.params[BlockEntry::TolscanLowerFrequency], .1f);
    EXPECT_EQ(written.params[BlockEntry::TolscanPointCount], 50);
    EXPECT_EQ(written.params[BlockEntry::TolscanLinearScale], 0);
}

TEST(TolscanQwo, TextbookValuesOfTheExample) {
    struct Case {
        const char* keys;
        const char* name;
        double sQ, sWo;
    };
    // wo = 1/sqrt(R1 R2 C1 C2), Q = sqrt(R1 R2 C1 C2) / (C2 (R1 + R2)).
    const Case cases[] = {{"Down Enter ", "R1", 0, -.5}, {"Down Down Down Enter ", "C1", .5, -.5},
                          {"Down Down Down Down Enter ", "C2", -.5, -.5}};
    for (const Case& c : cases) {
        TolscanRun run;
        run.copyExample();
        ASSERT_EQ(run.run(kToQwo + c.keys + "Enter snap"), 0) << run.output();
        const auto& s = run.screens()[0];
        EXPECT_EQ(cells(s, 4, 8, 2), c.name);
        const auto values = numbersIn(s[8].substr(27));
        ASSERT_EQ(values.size(), 4u) << s[8];
        EXPECT_NEAR(values[0], std::sqrt(.5), 1e-4) << c.name;
        EXPECT_NEAR(values[1], 1, 1e-4) << c.name;
        EXPECT_NEAR(values[2], c.sQ, 1e-4) << c.name;
        EXPECT_NEAR(values[3], c.sWo, 1e-4) << c.name;
        EXPECT_EQ(cells(s, 10, 28, 53), "     >>           >>           >>           >>       ");
    }
}

// Twenty poles and no zeros: the zeros heading, the empty line and the
// poles heading; a pause after pole 14 (the cursor below row 22), the list
// moved up with pole 15 right below pole 14, and the last pause.
std::vector<Root> twentyPoles() {
    std::vector<Root> poles;
    for (int k = 1; k <= 20; ++k) poles.push_back({-double(k), 0});
    return poles;
}

TEST(TolscanQwo, PausesAndScrollingOfALongPoleList) {
    TolscanRun run;
    run.copyExample();
    writeWithRoots(run, withRoots({}, twentyPoles()));
    ASSERT_EQ(run.run(kToQwo + kSelectR1 + "Enter snap Space snap Space Esc " + kExit), 0) << run.output();
    ASSERT_EQ(run.screens().size(), 3u);
    const auto& first = run.screens()[0];
    EXPECT_EQ(first[5], headingOf("Zeros"));
    EXPECT_EQ(trimmedRow(first, 7), "");
    EXPECT_EQ(first[7], headingOf("Poles"));
    EXPECT_EQ(cells(first, 9, 1, 15), " 1. -20.000E+00");
    EXPECT_EQ(cells(first, 22, 1, 15), "14. -70.000E-01");
    EXPECT_EQ(trimmedRow(first, 23), "");
    EXPECT_EQ(trimmedRow(first, 25), " Press a Key to Continue..");

    const auto& last = run.screens()[1];
    for (int v = 14; v <= 20; ++v) EXPECT_EQ(cells(last, v, 1, 3), std::to_string(v) + ".") << v;
    for (int row = 21; row <= 24; ++row) EXPECT_EQ(trimmedRow(last, row), "") << row;
    EXPECT_EQ(trimmedRow(last, 25), " Press a Key to Continue..");
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{"beep", "beep"}));
}

// Node 3 is held only by an element of another kind: Y(s) is singular
// everywhere, so dp/dx has no value; Q and wo are still shown.
TEST(TolscanQwo, SensitivitiesWithoutValueAreMarked) {
    NetworkFunction nf = test::network({element("V1", 1, 1, 0), element("R1", 1, 1, 2), element("C1", 1, 2, 0),
                                        element("X1", 1, 3, 0)},
                                       2, 0);
    nf.sourceFile = "FLOAT.CIR";
    nf.nodeCount = 3;
    nf.numerator = {1};
    nf.denominator = {1, 1};
    nf.poles = {{-1, 0}};
    nf.params[BlockEntry::DenominatorDegree] = 1;
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    TolscanRun run;
    run.writeCircuit(nf, test::buildMatrix(nf, table));
    ASSERT_EQ(run.run(kToQwo + kSelectR1 + "Enter snap"), 0) << run.output();
    EXPECT_EQ(trimmedRow(run.screens()[0], 9),
              " 1. -10.000E-01 +00.000E+00   5.0000E-01   1.0000E+00   no value      no value");
}

TEST(TolscanQwo, PrinterCopyRunsWithoutWaiting) {
    TolscanRun shownRun;
    shownRun.copyExample();
    writeWithRoots(shownRun, withRoots(kZeros, kPoles));
    ASSERT_EQ(shownRun.run(kToQwo + kSelectC1 + "Enter snap"), 0) << shownRun.output();
    const auto& screen = shownRun.screens()[0];

    TolscanRun run;
    run.copyExample();
    writeWithRoots(run, withRoots(kZeros, kPoles));
    // The printer prompt, a key, and the copy without a key for its pauses;
    // the two Esc leave the menus and Exit writes DATAFILE.DAT.
    ASSERT_EQ(run.run(kToQwo + kSelectC1 + "Down Enter snap Space Esc " + kExit), 0) << run.output();
    EXPECT_EQ(run.screens()[0][24], " Set Printer and press any key when you are Ready...       [Esc]:Cancel.        ");
    EXPECT_EQ(run.sounds(), std::vector<std::string>{"beep"});
    EXPECT_EQ(readNetworkFunction(DosFiles(), (run.dir() / "DATAFILE.DAT").string()).nodeCount, 4);

    const std::string& p = run.printed();
    ASSERT_EQ(p.substr(0, 63), "\x1b" "A\r\n" + std::string(19, ' ') + " *** SENSITIVITY  OF  Q  and  wo  *** \r\n");
    // The lines, compared without their trailing blanks with the screen's rows.
    std::vector<std::string> lines = splitCrLf(p.substr(4));
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    const std::string rule(80, '\xc4');
    auto row = [&](int r) { return trimmedRow(screen, r); };
    const std::vector<std::string> expected = {
        "                    *** SENSITIVITY  OF  Q  and  wo  ***",
        "File:SALKEY.CIR         Title: Sallen-Key low-pass, unity gain, Butterworth",
        rule,
        " Num   Element     Node A     Node B        Value           Comment",
        "  4    C1           2         4              1.414214",
        rule,
        headingOf("Zeros").substr(0, 79),
        row(7), row(8), row(9),
        "",
        headingOf("Poles").substr(0, 79),
        row(12), row(13), row(14), row(15),
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace koru
