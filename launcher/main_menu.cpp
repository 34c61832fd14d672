/*
 * Loops over the main menu: draw it, run it, start what was picked, draw again. The switch works
 * on item numbers, so mainMenuItems and Item must keep the same order.
 */
#include "launcher/main_menu.h"

#include "common/screen_kit.h"
#include "launcher/child_program.h"
#include "launcher/frame_animation.h"
#include "launcher/title.h"

namespace koru {

namespace {

enum Item { Circuit = 1, Functions = 2, FlowGraphs = 3, Shell = 4 };  // 5: Exit

}  // namespace

std::vector<std::string> mainMenuItems() {
    return {kCircuitAnalysisItem, " Network Functions Processing", " Signal Flow Graphs",
            " Shell (Exit to DOS & Return)", " Exit to DOS"};
}

Menu launcherMainMenu() { return Menu{mainMenuItems(), 7, 24, 34, MenuFamily::Koru}; }

void runMainMenu(Pc& pc, LauncherState& state) {
    Display& d = pc.display();
    const Menu menu = launcherMainMenu();
    for (;;) {
        d.setColor(kNormalFg, kNormalBg);
        explodeFrame(pc, state, 4);
        growMenuFrame(pc, state, 17, 10, 0);
        // Reset in each pass, so the program started last is not preselected.
        state.mainSelection = 1;
        writeAt(d, 4, 30, "    MAIN MENU       ");
        writeAt(d, 5, 23, rule(34));
        int item = runMenu(pc, menu, state.mainSelection);

        // Cleared before the switch, which gives a started program an empty screen and also leaves
        // it empty on return.
        d.setColor(kNormalFg, kNormalBg);
        d.clear();
        d.locate(12, 30);
        switch (item) {
        case Circuit: startChildProgram(pc, state, "NODAL.EXE"); break;
        case Functions: startChildProgram(pc, state, "POLYX.EXE"); break;
        case FlowGraphs:
            // A key is awaited only when startChildProgram returns true; otherwise the menu is
            // redrawn at once.
            if (startChildProgram(pc, state, "VEKTOR.EXE")) pc.waitKey();
            break;
        case Shell: startShell(pc, state); break;
        default: return;
        }
    }
}

}  // namespace koru
