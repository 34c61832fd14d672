/*
 * Runs the program's main loop: the menu screen is redrawn before every choice, and control passes
 * to the element selection, the Q and wo menu or the |H(jw)| menu and then comes back here. The
 * state passed by reference is what the screens share between rounds.
 */
#include "sensitivity/main_menu.h"

#include "common/screen_kit.h"
#include "sensitivity/element_selection.h"
#include "sensitivity/h_menu.h"
#include "sensitivity/qwo_screen.h"

namespace koru {

namespace {

const Menu kMenu{{"Select Element", "Sensitivity of  Q and wo", "Sensitivity of  |H(jw)|", "Exit"},
                 6, 21, 34, MenuFamily::Tolscan};

void drawMainScreen(Pc& pc, TolscanState& state) {
    Display& d = pc.display();
    drawMenuScreen(d, 23, "  ******   SENSITIVITY   ****** ", 33, " MAIN  MENU", kMenu);
    writeHeaderLines(d, state.session);
}

// True when an element is selected, after the selection screen if none was.
bool elementChosen(Pc& pc, TolscanState& state) {
    // The flag is read again after the screen returns, so leaving it without a choice gives false
    // and the caller skips its menu.
    if (state.elementNotSelected != 0) selectElement(pc, state, state.elementNotSelected);
    return state.elementNotSelected == 0;
}

}  // namespace

void runTolscanMainMenu(Pc& pc, TolscanState& state) {
    for (;;) {
        drawMainScreen(pc, state);
        showSettingsNoteOnce(pc, state.session);
        const int choice = runMenu(pc, kMenu, state.mainSelection, state.session.model.sourceFile);
        switch (choice) {
        case 1:
            selectElement(pc, state, state.elementNotSelected);
            break;
        case 2:
            if (elementChosen(pc, state)) runQwoMenu(pc, state);
            break;
        case 3:
            if (elementChosen(pc, state)) runHMenu(pc, state);
            break;
        // Any result other than 1, 2 or 3 ends the loop, not just the number of "Exit".
        default:
            return;
        }
    }
}

}  // namespace koru
