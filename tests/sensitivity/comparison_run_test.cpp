// The comparison of the sensitivity graph with a saved circuit: the load of
// the .SNS matrix and its _AC network function, scripted runs against
// examples/sallen_key/SK2.SNS + SK2_AC (overlay, restore, files), and the
// ways back to the first graph (Esc in the selection, a missing companion,
// Esc in the chooser).
#include <gtest/gtest.h>

#include <filesystem>

#include "common/data_items.h"
#include "platform/dos_files.h"
#include "sensitivity/comparison.h"
#include "support/program_run.h"
#include "support/golden_image.h"

namespace koru {
namespace {

using test::cells;
using test::Screen;

const std::string kExample = std::string(KORU_EXAMPLES) + "/sallen_key/";

// Select R1, the |H(jw)| menu, "Sensitivity Graph ", leave the form.
const std::string kToGraph = "Enter Down Enter Down Down Enter Enter Esc ";
// L, the chooser's first cell (SK2.SNS), Enter.
const std::string kLoadSk2 = "\"l\" Enter ";

std::string repeat(const std::string& key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key + " ";
    return s;
}

struct ComparisonRun : test::ProgramRun {
    ComparisonRun() : ProgramRun("tolscan") {
        copyExample("sallen_key");
        write("CARD____.DAT", "2,1,1,\"\"\r\n");
    }
    RgbImage runWithPicture(const std::string& keys) {
        EXPECT_EQ(run(keys, "--screen-png .final.png"), 0) << output();
        return test::readPngFile((dir() / ".final.png").string());
    }
    std::string example(const std::string& name) const {
        test::ProgramRun none("tolscan");
        none.copyExample("sallen_key");
        return none.read(name);
    }
};

bool samePicture(const RgbImage& a, const RgbImage& b) {
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

TEST(ComparisonLoad, ReadsTheMatrixAndItsCompanion) {
    const DosFiles files;
    NodeIndexTable previous;
    const ComparisonCircuit c = loadComparisonCircuit(files, kExample + "SK2.SNS", previous);
    EXPECT_EQ(c.model.sourceFile, "SK2.CIR");
    EXPECT_EQ(c.model.elements.size(), 8u);
    EXPECT_EQ(c.nodes.nodeCount(), 5);
    EXPECT_EQ(c.matrix.matrixSize, 7);  // 5 nodes, V1's and O1's currents

    // No companion: an error that names it.
    try {
        (void)loadComparisonCircuit(files, kExample + "MATRIX.DAT", previous);
        FAIL() << "a missing companion was accepted";
    } catch (const DataFileError& e) {
        EXPECT_NE(std::string(e.what()).find("MATRIX_AC"), std::string::npos) << e.what();
    }
}

TEST(ComparisonRun, OverlayThenTheFirstCircuitIsRestored) {
    ComparisonRun r;
    const std::string keys = kToGraph + "snap " + repeat("PgUp", 25) + "snap " + kLoadSk2 + "Down Enter snap " +
                             repeat("PgUp", 25) + "snap Esc Enter snap Esc Esc Esc";
    ASSERT_EQ(r.run(keys), 0) << r.output();
    const std::vector<Screen>& screens = r.screens();
    ASSERT_GE(screens.size(), 5u);
    const Screen& first = screens[0];
    const Screen& firstAt250 = screens[1];
    const Screen& overlay = screens[2];
    const Screen& overlayAt250 = screens[3];
    const Screen& again = screens[4];

    // The overlay: the compared circuit's file and element in the header,
    // the first circuit's on row 4, the y range of the first graph kept.
    EXPECT_EQ(cells(overlay, 3, 1, 18), "File:SK2.CIR ---->");
    EXPECT_EQ(cells(overlay, 3, 26, 8), " 2    R1");
    EXPECT_EQ(cells(overlay, 4, 1, 21), "First File:SALKEY.CIR");
    EXPECT_EQ(cells(overlay, 4, 26, 8), " 2    R1");
    EXPECT_EQ(cells(overlay, 4, 43, 3), " 1 ");
    EXPECT_EQ(cells(overlay, 4, 50, 3), " 2 ");
    for (int row : {6, 9, 12, 15, 18, 21, 24}) EXPECT_EQ(cells(overlay, row, 1, 9), cells(first, row, 1, 9)) << row;
    // The viewer starts again at point 0 and still reads the first curve.
    EXPECT_EQ(cells(overlay, 5, 1, 80), cells(first, 5, 1, 80));
    EXPECT_EQ(cells(overlayAt250, 5, 1, 80), cells(firstAt250, 5, 1, 80));

    // "Sensitivity Graph " again: the restored circuit, matrix and stamp
    // give the first graph.
    EXPECT_EQ(again, first);

    // Three curves were plotted: the first, the comparison, the first again.
    EXPECT_EQ(r.sounds(), (std::vector<std::string>{"beep", "beep", "beep"}));

    // DATAFILE.DAT was written before the load and read again; Exit wrote
    // the first circuit. The other files are untouched.
    EXPECT_EQ(r.read("DATAFILE.DAT"), r.example("DATAFILE.DAT"));
    EXPECT_EQ(r.read("MATRIX.DAT"), r.example("MATRIX.DAT"));
    EXPECT_EQ(r.read("SK2.SNS"), r.example("SK2.SNS"));
    EXPECT_EQ(r.read("SK2_AC"), r.example("SK2_AC"));
}

TEST(ComparisonRun, OverlayDrawsASecondCurve) {
    ComparisonRun first, compared;
    const RgbImage one = first.runWithPicture(kToGraph);
    const RgbImage two = compared.runWithPicture(kToGraph + kLoadSk2 + "Down Enter");
    ASSERT_EQ(one.width, 640);
    ASSERT_EQ(two.width, 640);
    // Inside the plot area, below the readout row, the overlay lights many
    // pixels the first graph does not: the compared circuit's curve (the
    // first curve is drawn again without its marks).
    int added = 0;
    for (int y = 50; y < 188; ++y)
        for (int x = 70; x < 639; ++x) {
            const size_t at = (size_t(y) * 640 + size_t(x)) * 3;
            added += two.rgb[at] != 0 && one.rgb[at] == 0;
        }
    EXPECT_GT(added, 300);
}

TEST(ComparisonRun, EscInTheSelectionBringsTheFirstGraphBack) {
    ComparisonRun plain, abandoned;
    const RgbImage first = plain.runWithPicture(kToGraph);
    const RgbImage back = abandoned.runWithPicture(kToGraph + kLoadSk2 + "snap Esc");
    // The selection listed the loaded circuit.
    EXPECT_EQ(cells(abandoned.screens()[0], 2, 1, 13), " File:SK2.CIR");
    // Then the first graph, pixel for pixel and cell for cell.
    EXPECT_TRUE(samePicture(first, back));
    EXPECT_EQ(abandoned.finalScreen(), plain.finalScreen());
    EXPECT_EQ(abandoned.read("DATAFILE.DAT"), abandoned.example("DATAFILE.DAT"));

    // The first circuit is in use again: the viewer goes on, and a new graph
    // is the first one.
    ComparisonRun later;
    ASSERT_EQ(later.run(kToGraph + kLoadSk2 + "Esc Esc Enter"), 0) << later.output();
    EXPECT_EQ(later.finalScreen(), plain.finalScreen());
}

TEST(ComparisonRun, MissingCompanionIsReportedAndTheFirstGraphComesBack) {
    ComparisonRun plain, missing;
    const RgbImage first = plain.runWithPicture(kToGraph);
    std::filesystem::remove(missing.dir() / "SK2_AC");
    const RgbImage back = missing.runWithPicture(kToGraph + kLoadSk2 + "snap Enter");
    const Screen& message = missing.screens()[0];
    EXPECT_EQ(cells(message, 1, 1, 22), " Comparison not loaded");
    bool named = false;
    for (const std::string& row : message) named = named || row.find("SK2_AC") != std::string::npos;
    EXPECT_TRUE(named) << "the message does not name SK2_AC";
    EXPECT_EQ(cells(message, 25, 1, 17), " [A key]:Continue");
    EXPECT_TRUE(samePicture(first, back));
    EXPECT_EQ(missing.finalScreen(), plain.finalScreen());
}

TEST(ComparisonRun, EscInTheChooserLeavesTheViewer) {
    ComparisonRun r;
    ASSERT_EQ(r.run(kToGraph + "\"l\" Esc"), 0) << r.output();
    EXPECT_NE(r.finalScreen()[0].find("SENSITIVITY  OF  |H(jw)|"), std::string::npos) << r.finalScreen()[0];
}

}  // namespace
}  // namespace koru
