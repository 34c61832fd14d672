#include "launcher/launcher.h"

#include "common/first_run.h"
#include "common/screen_kit.h"
#include "launcher/data_drive_menu.h"
#include "launcher/frame_animation.h"
#include "launcher/launcher_sound.h"
#include "launcher/main_menu.h"
#include "launcher/title.h"
#include "launcher/video_card_menu.h"

namespace koru {

void runLauncher(Pc& pc, LauncherState& state) {
    Display& d = pc.display();
    d.setMode(0);
    d.setColor(13, 9);
    d.clear();
    d.resetTextWindow();

    // An installed koru started where no data files are (the desktop menu
    // starts it in the home folder) works in the user's data folder; its
    // data drive menu shows the choice, so no note is needed.
    openFirstRunDataFolder();
    readTitlePicture(pc, state);
    checkSoundKey(pc, state);
    playTitleAnimation(pc, state);
    // Without the sound the animation is over at once: a moment to look.
    if (state.soundOff != 0) pc.pause(1);
    explodeFrame(pc, state, 2);
    writeTitleTexts(pc, state);
    pc.pause(5);

    if (runVideoCardSelection(pc, state) == Next::EndProgram) return;
    if (runDataDriveSelection(pc, state) == Next::EndProgram) return;
    runMainMenu(pc, state);
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
}

}  // namespace koru
