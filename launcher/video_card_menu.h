// The video card selection: reads CARD____.DAT, preselects the stored
// card and stores the chosen card's mode and scale factors.
#pragma once

#include "launcher/launcher_state.h"
#include "platform/pc.h"

namespace koru {

// EndProgram after " Exit to DOS" or Esc (screen cleared in 7 on 8).
Next runVideoCardSelection(Pc& pc, LauncherState& state);

}  // namespace koru
