/*
 * Runs the main menu as a loop: draw the screen, wait for a choice, carry it out, draw again,
 * until Exit returns to the caller. The plot and both lists first make sure that the parameters
 * form has been shown, since they work on the grid and response table it sets up. Settings are
 * loaded before the loop and stored after it by the caller.
 */
#include "stability/main_menu.h"

#include "common/screen_kit.h"
#include "stability/nyquist_menu.h"
#include "stability/nyquist_plot.h"
#include "stability/printed_list.h"
#include "stability/response_list.h"

namespace koru {

namespace {

// The order of the entries fixes the case numbers in runLoopcheckMainMenu: a new entry shifts
// those after it, and the last one, Exit, is caught by default.
const Menu kMenu{{"Nyquist - Plot", "Display List of Values", "Print List of Values", "Change Parameters", "Exit "},
                 6, 21, 34, MenuFamily::Loopcheck};

void drawMainScreen(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    drawMenuScreen(d, 25, "  ******  STABILITY  ****** ", 36, "MENU", kMenu);
    writeHeaderLines(d, state.session);
}

// The response parameters form; a rebuilt grid gets a fresh response table.
void runParametersForm(Pc& pc, LoopcheckState& state) {
    // The table must match the grid point for point, so it is replaced as soon as the form reports
    // a new grid. Otherwise responses of the old frequencies would stand beside the new ones.
    if (runSweepForm(pc, SweepVariant::Loopcheck, state.sweep, state.parametersPending, nullptr,
                     state.session.model, state.session.frequencyLabel))
        state.responses = ResponseTable::forPoints(static_cast<int>(state.sweep.frequencies.size()));
}

void formIfPending(Pc& pc, LoopcheckState& state) {
    if (state.parametersPending == 1) runParametersForm(pc, state);
}

}  // namespace

void loadLoopcheckSettings(LoopcheckState& state) {
    state.sweep.settings = loadSweepSettings(SweepVariant::Loopcheck, state.session.model.params);
}

void storeLoopcheckSettings(LoopcheckState& state) {
    // Has to run before the model is written at exit, because changes made in the form live in
    // state.sweep.settings until then.
    storeSweepSettings(SweepVariant::Loopcheck, state.sweep.settings, state.session.model.params);
}

void runLoopcheckMainMenu(Pc& pc, LoopcheckState& state) {
    for (;;) {
        drawMainScreen(pc, state);
        showSettingsNoteOnce(pc, state.session);
        int choice = runMenu(pc, kMenu, state.mainSelection, state.session.model.sourceFile);
        switch (choice) {
        case 1:
            formIfPending(pc, state);
            // The plot is drawn first because nyquistMenu works on the screen it leaves. Mode 0
            // afterwards restores the text screen that the main menu is drawn on.
            drawNyquistPlot(pc, state, true);
            nyquistMenu(pc, state);
            pc.display().setMode(0);
            break;
        case 2:
            formIfPending(pc, state);
            showResponseList(pc, state.session.model, state.sweep.frequencies, state.responses,
                             state.session.frequencyLabel);
            break;
        case 3:
            formIfPending(pc, state);
            printResponseList(pc, state.session.model, state.sweep.frequencies, state.responses,
                              state.session.frequencyLabel);
            break;
        case 4:
            // Called directly, not through formIfPending, so the form can be opened again after
            // its first showing.
            runParametersForm(pc, state);
            break;
        default:
            return;
        }
    }
}

}  // namespace koru
