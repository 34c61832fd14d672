// tolscan's main menu and its dispatch; returns when "Exit" is chosen.
//
// "Sensitivity of  Q and wo" and "Sensitivity of  |H(jw)|" need a selected
// element: while none has been chosen in this run the selection screen comes
// first, and when it is left without a choice the menu is shown again.
#pragma once

#include "sensitivity/tolscan_state.h"

namespace koru {

void runTolscanMainMenu(Pc& pc, TolscanState& state);

}  // namespace koru
