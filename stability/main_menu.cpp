#include "stability/main_menu.h"

#include "common/screen_kit.h"

namespace koru {

namespace {

const std::vector<std::string> kItems = {
    "Nyquist - Plot", "Display List of Values", "Print List of Values", "Change Parameters", "Exit "};

void drawMainScreen(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    d.resetTextWindow();
    d.setColor(NormalFg, NormalBg);
    d.clear();
    d.setColor(HighlightFg, HighlightBg);
    writeAt(d, 1, 25, "  ******  STABILITY  ****** ");
    d.setColor(NormalFg, NormalBg);
    writeAt(d, 4, 36, "MENU");
    writeAt(d, 5, 28, rule(20));
    drawFrame(d, 6, 20, 12, 57);
    writeHeaderLines(d, state.session);
}

void notYet(Pc& pc, LoopcheckState& state) {
    writeLegendRow(pc.display(), " This screen is not available yet.  Press a key...",
                   "File: " + state.session.model.sourceFile);
    pc.waitKey();
}

}  // namespace

void storeLoopcheckSettings(LoopcheckState& state) {
    (void)state;
}

void runLoopcheckMainMenu(Pc& pc, LoopcheckState& state) {
    for (;;) {
        drawMainScreen(pc, state);
        showSettingsNoteOnce(pc, state.session);
        int choice = runMenu(pc, kItems, state.mainSelection, 6, 21, 5, 34, MenuFamily::Loopcheck,
                             state.session.model.sourceFile);
        switch (choice) {
        case 1:
        case 2:
        case 3:
        case 4:
            notYet(pc, state);
            break;
        default:
            return;
        }
    }
}

}  // namespace koru
