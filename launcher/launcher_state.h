// Everything koru keeps for the whole run: the sound flag, the title
// picture, the display settings and the selections of the three menus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/settings.h"

namespace koru {

struct LauncherState {
    // Set to 1 by F2 during the title; once set, koru makes no sound at all.
    int16_t soundOff = 0;
    // The 27 texts of KORU.PCW (texts 1 ... 24 are shown, 25 ... 27 only
    // read). Blank texts when the file is missing.
    std::vector<std::string> titlePicture;
    // Why the picture could not be read whole ("" when it was): shown on
    // the legend row of the title screen.
    std::string pictureNote;
    // Read from CARD____.DAT, then as chosen in the menus; dataPath is kept
    // in upper case.
    DisplaySettings settings;
    int videoSelection = 1;
    int driveSelection = 1;
    int mainSelection = 1;
};

// What a screen tells the program run to do next.
enum class Next { Continue, EndProgram };

}  // namespace koru
