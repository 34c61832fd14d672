// The dualfn menu screen and the loop around it: High Pass, Low Pass, Exit.
#pragma once

#include "complement/dualfn_state.h"
#include "platform/pc.h"

namespace koru {

// Title bar, "TYPE OF FUNCTION" and the framed menu; returns the item
// chosen (3 = Exit, also for Esc) and remembers it in the state.
int runMenuScreen(Pc& pc, DualfnState& state);

// Runs the menu until Exit: High Pass and Low Pass each run one
// computation, after which the whole screen is cleared for the menu.
void runDualfnMenu(Pc& pc, DualfnState& state);

}  // namespace koru
