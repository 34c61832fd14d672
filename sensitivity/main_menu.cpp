#include "sensitivity/main_menu.h"

#include "common/screen_kit.h"

namespace koru {

namespace {

const std::vector<std::string> kItems = {"Select Element", "Sensitivity of  Q and wo",
                                         "Sensitivity of  |H(jw)|", "Exit"};

void drawMainScreen(Pc& pc, TolscanState& state) {
    Display& d = pc.display();
    d.resetTextWindow();
    d.setColor(NormalFg, NormalBg);
    d.clear();
    d.setColor(HighlightFg, HighlightBg);
    writeAt(d, 1, 23, "  ******   SENSITIVITY   ****** ");
    d.setColor(NormalFg, NormalBg);
    writeAt(d, 4, 33, " MAIN  MENU");
    writeAt(d, 5, 28, rule(20));
    drawFrame(d, 6, 20, 11, 57);
    writeHeaderLines(d, state.session);
}

void notYet(Pc& pc, TolscanState& state) {
    writeLegendRow(pc.display(), " This screen is not available yet.  Press a key...",
                   "File:" + state.session.model.sourceFile);
    pc.waitKey();
}

}  // namespace

void storeTolscanSettings(TolscanState& state) {
    (void)state;
}

void runTolscanMainMenu(Pc& pc, TolscanState& state) {
    for (;;) {
        drawMainScreen(pc, state);
        showSettingsNoteOnce(pc, state.session);
        int choice = runMenu(pc, kItems, state.mainSelection, 6, 21, 4, 34, MenuFamily::Tolscan,
                             state.session.model.sourceFile);
        if (choice >= 1 && choice <= 3) {
            notYet(pc, state);
        } else {
            return;
        }
    }
}

}  // namespace koru
