/*
 * Reads the stored settings, lets the user pick a card and puts its mode and scale factors into
 * the shared state. Nothing is saved here: the data drive selection, which runLauncher calls next,
 * writes the card files.
 */
#include "launcher/video_card_menu.h"

#include "common/screen_kit.h"
#include "launcher/card_file.h"
#include "launcher/frame_animation.h"
#include "launcher/selections.h"

namespace koru {

namespace {

constexpr int herculesMode = 3;
const std::string herculesDriver = "QBHERC.COM";

}  // namespace

Next runVideoCardSelection(Pc& pc, LauncherState& state) {
    Display& d = pc.display();
    pc.flushKeys();
    std::string refusal;
    readCardFile(pc, state.settings, &refusal);
    if (!refusal.empty()) {
        writeLegendRow(d, " " + refusal + "  Press a key...");
        d.setColor(kNormalFg, kNormalBg);
        pc.waitKey();
    }

    d.setColor(kNormalFg, kNormalBg);
    explodeFrame(pc, state, 4);
    // Needs the settings read above; a mode not in the table gives item 1.
    state.videoSelection = videoCardPreselection(state.settings.graphicsMode);
    growMenuFrame(pc, state, 17, 10, 0);
    writeAt(d, 4, 30, "Video Card Selection");
    writeAt(d, 5, 23, rule(34));
    const Menu menu = videoCardMenu();
    int item = runMenu(pc, menu, state.videoSelection);

    // Exit has to leave before the table is indexed below: item 5 would ask for index 4 of four
    // cards.
    if (item == menu.exitItem()) {
        d.setColor(kNormalFg, kNormalBg);
        d.clear();
        return Next::EndProgram;
    }
    applyVideoCard(item, state.settings);
    if (videoCards()[static_cast<size_t>(item - 1)].graphicsMode == herculesMode) {
        // The Hercules graphics driver of the old PC; where there is none,
        // nothing needs loading and nothing is said.
        d.locate(23, 1);
        if (pc.commandExists(herculesDriver)) pc.runCommand(herculesDriver);
        d.clear();
    }
    return Next::Continue;
}

}  // namespace koru
