// The Nyquist criterion command of the Nyquist plot screen: the table of
// nyquistCriterion (stability/criterion.h) in the right panel.
#pragma once

#include "platform/pc.h"
#include "stability/loopcheck_state.h"

namespace koru {

// Runs the command with the plot on the screen; the panel is cleared by the
// caller before and after.
void criterionScreen(Pc& pc, LoopcheckState& state);

}  // namespace koru
