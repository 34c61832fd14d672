/*
 * Turns one menu choice into state.settings.dataPath and stores the settings in two card files.
 * Each pass is one call of selectOnce, and the loop in runDataDriveSelection acts on its Outcome:
 * Written goes on to the next screen, Again redraws the whole menu, Exit ends the program. The
 * path stays in the shared state between passes, so a path that could not be written is the one
 * preselected next time.
 */
#include "launcher/data_drive_menu.h"

#include "common/screen_kit.h"
#include "launcher/card_file.h"
#include "launcher/frame_animation.h"
#include "launcher/launcher_sound.h"
#include "launcher/selections.h"

namespace koru {

namespace {

enum class Outcome { Written, Again, Exit };

// The error line of the legend row, then a key.
void showError(Pc& pc, const LauncherState& state, const std::string& text) {
    writeLegendRow(pc.display(), text);
    launcherBeep(pc, state);
    pc.waitKey();
}

Outcome selectOnce(Pc& pc, LauncherState& state) {
    Display& d = pc.display();
    d.setColor(kNormalFg, kNormalBg);
    explodeFrame(pc, state, 4);
    growMenuFrame(pc, state, 20, 7, 2);

    DriveMenu menu = driveMenu(state.settings.dataPath);
    state.driveSelection = menu.preselection;
    writeAt(d, 4, 30, "Data Drive Selection");
    writeAt(d, 5, 23, rule(34));
    const Menu shown = dataDriveMenu(menu.items);
    int item = runMenu(pc, shown, state.driveSelection);

    if (item == shown.exitItem()) return Outcome::Exit;
    // Items count from 1 and the vector from 0: item 3 takes items[2], "C:".
    if (item < kOtherPathItem) {
        state.settings.dataPath = menu.items[static_cast<size_t>(item - 1)];
    } else if (item == kOtherPathItem) {
        // Item 7 keeps the stored path as it is; with none stored there is nothing to write to.
        if (state.settings.dataPath.empty()) return Outcome::Again;
    } else if (item == kNewPathItem) {
        d.setColor(kHighlightFg, kHighlightBg);
        writeAt(d, 14, 23, "Enter New Drive or Path: ");
        // The PC's usual cursor shows where the typing goes.
        d.showCursor(true);
        std::string typed = upperCase(pc.readLine());
        d.showCursor(false);
        // Stored before the empty check, so an empty line also drops the old path and the next
        // pass preselects item 1.
        state.settings.dataPath = typed;
        if (typed.empty()) return Outcome::Again;
    }

    std::string reason;
    if (!writeDataCardFile(pc, state.settings, &reason)) {
        showError(pc, state, kDriveErrorText);
        return Outcome::Again;
    }
    if (!writeCurrentCardFile(pc, state.settings, &reason)) {
        // The analysis programs read the copy in the current directory: say
        // so, the data directory copy stands.
        showError(pc, state, " ERROR... " + kCardFileName + " not written here: " + reason);
    }
    return Outcome::Written;
}

}  // namespace

Next runDataDriveSelection(Pc& pc, LauncherState& state) {
    for (;;) {
        switch (selectOnce(pc, state)) {
        case Outcome::Written: return Next::Continue;
        case Outcome::Again: continue;
        case Outcome::Exit:
            pc.display().setColor(kNormalFg, kNormalBg);
            pc.display().clear();
            return Next::EndProgram;
        }
    }
}

}  // namespace koru
