/*
 * Shows the menu, runs the chosen computation and comes back to the menu until another item ends
 * the loop. Selection, session and kept result live in the DualfnState handed down, so they carry
 * over from one round to the next.
 */
#include "complement/menu_screen.h"

#include <string>
#include <vector>

#include "common/screen_kit.h"
#include "complement/result_screens.h"

namespace koru {

int runMenuScreen(Pc& pc, DualfnState& state) {
    static const Menu menu{{"High Pass", "Low Pass", "Exit"}, 10, 27, 24, MenuFamily::Dualfn};
    Display& d = pc.display();
    d.setColor(kHighlightFg, kHighlightBg);
    d.locate(1, 1);
    padTo(d, 80);
    writeAt(d, 1, 25, "*** COMPLEMENTARY FUNCTION *** ");
    d.setColor(kNormalFg, kNormalBg);
    writeAt(d, 8, 30, "  TYPE OF FUNCTION ");
    writeAt(d, 9, 26, rule(28));
    const FrameRect f = menuFrame(menu);
    drawFrame(d, f.top, f.left, f.bottom, f.right);
    showSettingsNoteOnce(pc, state.session);
    return runMenu(pc, menu, state.menuSelection, state.session.model.sourceFile);
}

void runDualfnMenu(Pc& pc, DualfnState& state) {
    for (;;) {
        const int choice = runMenuScreen(pc, state);
        // Only 1 and 2 compute; whatever else runMenu returns ends the loop.
        if (choice != 1 && choice != 2) return;
        computeComplement(pc, state, choice == 1 ? FunctionType::highPass : FunctionType::lowPass);
        Display& d = pc.display();
        // Reset before the clear, because the computation leaves the window at rows 2 ... 25.
        d.resetTextWindow();
        d.showCursor(false);
        d.setColor(kNormalFg, kNormalBg);
        d.clear();
    }
}

}  // namespace koru
