// The data drive selection: the drive or directory of the data files,
// stored with the video card in CARD____.DAT in the data directory and in
// the current directory. Repeated until both copies are written.
#pragma once

#include "launcher/launcher_state.h"
#include "platform/pc.h"

namespace koru {

// EndProgram after "Exit" or Esc (screen cleared in 7 on 8).
Next runDataDriveSelection(Pc& pc, LauncherState& state);

// The error line on row 25 when CARD____.DAT cannot be created in the data
// directory.
inline const std::string kDriveErrorText = " ERROR... No found this Drive.   Press a key to Continue...";

}  // namespace koru
