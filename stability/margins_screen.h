// The gain and phase margins command of the Nyquist plot screen: the
// crossings of findMargins (stability/margins.h) in the right panel and
// their marks on the plot.
#pragma once

#include "platform/pc.h"
#include "stability/loopcheck_state.h"

namespace koru {

// Runs the command with the plot on the screen; the panel is cleared by the
// caller before and after.
void marginsScreen(Pc& pc, LoopcheckState& state);

}  // namespace koru
