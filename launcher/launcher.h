// The whole run of koru: title, video card, data drive, main menu.
#pragma once

#include "launcher/launcher_state.h"
#include "platform/pc.h"

namespace koru {

void runLauncher(Pc& pc, LauncherState& state);

}  // namespace koru
