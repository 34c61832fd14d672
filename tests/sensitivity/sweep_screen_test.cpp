// computeSweep's point counter and its flag, and the selection screen's
// highlight and stamp, run in-process on a headless PC.
#include "sensitivity/sweep_screen.h"

#include <gtest/gtest.h>

#include "support/circuit_fixtures.h"
#include "common/test_pc.h"
#include "platform/dos_files.h"
#include "sensitivity/element_selection.h"

namespace koru {
namespace {

using test::TestPc;

const std::string kExample = std::string(KORU_EXAMPLES) + "/sallen_key/";

// The model must be read first, as the node index is built from it, and the index supplies the
// node count for reading the matrix. No stamp is built here: a test either builds one itself or
// lets the selection screen do it.
TolscanState exampleState() {
    TolscanState state;
    DosFiles files;
    state.session.program = AnalysisProgram::Tolscan;
    state.session.model = readNetworkFunction(files, kExample + "DATAFILE.DAT");
    buildNodeIndex(state.session.model, state.nodes);
    readCircuitMatrix(files, kExample + "MATRIX.DAT", state.matrix, state.nodes.nodeCount());
    return state;
}

TEST(ComputeSweep, CounterOnRowFiveAndOnlyWhenOutdated) {
    TestPc t("");
    TolscanState state = exampleState();
    EXPECT_EQ(buildDerivativeStamp(state.session.model, state.nodes, 2, state.matrix.matrixSize, state.stamp),
              StampStatus::ok);
    state.sweep.frequencies = {.1f, .5f, 1, 2, 4, 8, 16, 32, 64, 100, 200, 400};
    // This relies on a new state counting as outdated; otherwise computeSweep would return false
    // without computing.
    ASSERT_TRUE(computeSweep(*t.pc, state));
    EXPECT_EQ(state.sweepOutdated, 0);
    // "N=" at column 40, the counter from column 43 (its sign blank first).
    EXPECT_EQ(t.row(5).substr(39, 7), "N=  12 ");
    EXPECT_EQ(t.row(5).substr(64, 11), "N(end)= 12 ");
    SensitivityValues expected;
    // An independent sweep over the same inputs gives the reference. The screen version must add
    // only the display, so the values are compared exactly.
    computeSensitivityValues(state.matrix, state.nodes, state.stamp, 1, state.sweep.frequencies, state.work, expected);
    EXPECT_EQ(state.sensitivity.value, expected.value);
    EXPECT_TRUE(state.sensitivity.allAvailable());

    // Nothing outdated: nothing computed, nothing shown.
    t.display().clear();
    // A marker value that a recomputation would overwrite. Finding it again below proves that the
    // stored results were left alone.
    state.sensitivity.value[3] = 42;
    EXPECT_FALSE(computeSweep(*t.pc, state));
    EXPECT_EQ(t.row(5), std::string(80, ' '));
    EXPECT_EQ(state.sensitivity.value[3], 42);
}

TEST(SelectElementScreen, HighlightBarAndAcceptance) {
    // The cursor starts on element 1, which stands on row 5, so two steps down reach element 3 on
    // row 7.
    TestPc t("Down Down Enter");
    TolscanState state = exampleState();
    ASSERT_TRUE(selectElement(*t.pc, state, state.elementNotSelected));
    EXPECT_EQ(state.selectedElement, 3);
    EXPECT_EQ(state.elementNotSelected, 0);
    // Accepting an element makes the stored sensitivities stale, so the flag must be set for the
    // next computeSweep to do its work.
    EXPECT_EQ(state.sweepOutdated, 1);
    EXPECT_EQ(state.stamp.element, 3);
    // The bar covers columns 2 ... 79 of row 7; the frame stays 7 on 8.
    const Display& d = t.display();
    for (int column = 2; column <= 79; ++column) {
        EXPECT_EQ(d.cellAt(7, column).bg, 7) << column;
        EXPECT_EQ(d.cellAt(7, column).fg, 0) << column;
        EXPECT_EQ(d.cellAt(6, column).bg, 8) << column;
    }
    // Columns 1 and 80 belong to the frame, so the bar must stop short of them.
    EXPECT_EQ(d.cellAt(7, 1).bg, 8);
    EXPECT_EQ(d.cellAt(7, 80).bg, 8);
    EXPECT_EQ(d.cellAt(2, 2).fg, 9);
    EXPECT_EQ(d.cellAt(2, 2).bg, 2);
}

// A refused resistor of value 0 leaves the stamp of the element accepted
// before, so its sensitivities stay right after Esc.
TEST(SelectElementScreen, RefusedZeroResistorKeepsThePreviousStamp) {
    // With element 2 selected beforehand, one step down reaches element 3. Enter is refused with a
    // beep, Space goes on from the message and Esc leaves the screen.
    TestPc t("Down Enter Space Esc");
    TolscanState state = exampleState();
    // The vector counts from 0 and the element numbers from 1, so index 2 is element 3, while the
    // stamp built next belongs to element 2.
    state.session.model.elements[2].value = 0;  // R2
    ASSERT_EQ(buildDerivativeStamp(state.session.model, state.nodes, 2, state.matrix.matrixSize, state.stamp),
              StampStatus::ok);
    const DerivativeStamp before = state.stamp;
    // These three values describe a finished earlier selection with an up-to-date sweep, the
    // situation Esc has to preserve.
    state.elementNotSelected = 0;
    state.selectedElement = 2;
    state.sweepOutdated = 0;
    EXPECT_FALSE(selectElement(*t.pc, state, state.elementNotSelected));
    EXPECT_EQ(state.selectedElement, 2);
    EXPECT_EQ(state.sweepOutdated, 0);
    EXPECT_EQ(state.stamp.element, 2);
    // Comparing the number alone would miss a refused attempt that had already overwritten the
    // stamp's contents.
    EXPECT_EQ(state.stamp.d0, before.d0);
    EXPECT_EQ(t.beeps(), 1);
    EXPECT_EQ(stampRefusal(StampStatus::zeroResistor, state.session.model.elements[2], 3, 7),
              " *** Resistor R2 has the value 0: its sensitivity cannot be computed.");
}

TEST(SelectElementScreen, EmptyElementTableIsAPageOfEmptyRows) {
    TestPc t("Enter Space Esc");
    TolscanState state;
    state.session.model.sourceFile = "EMPTY.CIR";
    buildNodeIndex(state.session.model, state.nodes);
    EXPECT_FALSE(selectElement(*t.pc, state, state.elementNotSelected));
    // Enter on an empty row selects nothing: it only beeps, and the state still says that no
    // element has been chosen.
    EXPECT_EQ(state.elementNotSelected, 1);
    EXPECT_EQ(t.beeps(), 1);
    // \xb3 is the vertical frame line in the PC character set. The space after it also ends the
    // hex escape, which would otherwise take in the digit 1.
    EXPECT_EQ(t.row(5).substr(0, 10), "\xb3 1       ");
    // The page keeps its 20 numbered rows, 5 to 24, even with no elements to fill them.
    EXPECT_EQ(t.row(24).substr(0, 5), "\xb3 20 ");
}

}  // namespace
}  // namespace koru
