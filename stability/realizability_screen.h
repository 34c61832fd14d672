// The realizability command of the Nyquist plot screen: the verdict of
// testRealizability (stability/realizability.h) in the right panel.
#pragma once

#include "platform/pc.h"
#include "stability/loopcheck_state.h"

namespace koru {

// Runs the command with the plot on the screen; the panel is cleared by the
// caller before and after.
void realizabilityScreen(Pc& pc, LoopcheckState& state);

}  // namespace koru
