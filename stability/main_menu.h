// loopcheck's main menu and its dispatch; returns when "Exit " is chosen.
#pragma once

#include "stability/loopcheck_state.h"

namespace koru {

void runLoopcheckMainMenu(Pc& pc, LoopcheckState& state);

// Takes the sweep settings from block entries 24 ... 27, 32 and 33.
void loadLoopcheckSettings(LoopcheckState& state);

// Stores the settings into the block entries that loopcheck writes back.
void storeLoopcheckSettings(LoopcheckState& state);

}  // namespace koru
