/*
 * Runs the menu loop that leads to the graph, the response form, the two value lists and the saved
 * matrix file. Entry marks the parameters as pending, and the graph and both lists go through
 * formIfPending, which runs the form first as long as that mark is set. Saving writes state.matrix
 * and not the sweep, so it bypasses the form. Each action returns to the loop, which draws the
 * menu screen anew.
 */
#include "sensitivity/h_menu.h"

#include "common/screen_kit.h"
#include "platform/printable.h"
#include "sensitivity/graph_viewer.h"
#include "sensitivity/sweep_screen.h"
#include "sensitivity/value_list.h"

namespace koru {

namespace {

const Menu kMenu{{"Sensitivity Graph ", "Change Parameters", "Display List of Values", "Print List of Values",
                  "Save Data on Disk", "Exit"},
                 6, 21, 34, MenuFamily::Tolscan};

void drawMenuScreen(Display& d) {
    drawMenuScreen(d, 16, "  ******   SENSITIVITY  OF  |H(jw)|   ****** ", 36, "MENU", kMenu);
}

void runForm(Pc& pc, TolscanState& state) {
    runSweepForm(pc, SweepVariant::Tolscan, state.sweep, state.parametersPending, &state.sweepOutdated,
                 state.session.model, state.session.frequencyLabel);
}

// Nothing here clears parametersPending; it is handed to runSweepForm, and while it stays non-zero
// the form comes back before the next graph or list.
void formIfPending(Pc& pc, TolscanState& state) {
    if (state.parametersPending != 0) runForm(pc, state);
}

void saveSensitivityData(Pc& pc, TolscanState& state) {
    Display& d = pc.display();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    const std::string name = sensitivityDataName(state.session.model.sourceFile);
    d.print("Saving With Name :" + shortItem(name, 60));
    d.newLine();
    std::string error;
    // A control character would make the file system see another name.
    if (firstControlCharacter(name) != std::string::npos) {
        error = "the name holds a control character";
    } else if (writeCircuitMatrix(pc.files(), name, state.matrix, &error)) {
        pc.pause(2);
        return;
    }
    d.print(" Not saved: " + shortItem(error, 160));
    d.newLine();
    writeLegendRow(d, " [A key]:Continue");
    d.setColor(kNormalFg, kNormalBg);
    // Drops keys typed earlier, so that an old keystroke cannot dismiss the message before it is
    // read.
    pc.flushKeys();
    pc.waitKey();
}

}  // namespace

std::string sensitivityDataName(std::string_view sourceFile) {
    // The base name: after the last separator or a drive letter.
    const size_t cut = sourceFile.find_last_of("\\/:");
    // A path that ends in a separator leaves an empty name here, which ends as "TOLSCAN.SNS".
    if (cut != std::string_view::npos) sourceFile.remove_prefix(cut + 1);
    std::string base(sourceFile);
    if (base.size() >= 4) {
        // The last four characters go whatever they are: "AMP.CIR" gives "AMP", but "FILTER" gives
        // "FI".
        base.resize(base.size() - 4);
    } else {
        const size_t dot = base.rfind('.');
        if (dot != std::string::npos) base.resize(dot);
    }
    // No stem, or only dots (".", ".." would name a folder): a name of our own.
    if (base.find_first_not_of('.') == std::string::npos) base = "TOLSCAN";
    return base + ".SNS";
}

void runHMenu(Pc& pc, TolscanState& state) {
    state.parametersPending = 1;
    state.hMenuSelection = 1;
    for (;;) {
        drawMenuScreen(pc.display());
        const int choice = runMenu(pc, kMenu, state.hMenuSelection, state.session.model.sourceFile);
        switch (choice) {
        case 1:
            formIfPending(pc, state);
            runSensitivityGraph(pc, state);
            break;
        case 2:
            runForm(pc, state);
            break;
        case 3:
            formIfPending(pc, state);
            showValueList(pc, state);
            break;
        case 4:
            formIfPending(pc, state);
            printValueList(pc, state);
            break;
        case 5:
            saveSensitivityData(pc, state);
            break;
        default:
            return;
        }
    }
}

}  // namespace koru
