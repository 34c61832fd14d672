// tolscan's main menu and its dispatch; returns when "Exit" is chosen.
#pragma once

#include "sensitivity/tolscan_state.h"

namespace koru {

void runTolscanMainMenu(Pc& pc, TolscanState& state);

// Stores the settings into the block entries that tolscan writes back.
void storeTolscanSettings(TolscanState& state);

}  // namespace koru
