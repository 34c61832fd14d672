// computeSweep: the sensitivity of |H(jw)| at every grid point, computed
// when the values are outdated, with the point counter on row 5 ("N=" at
// column 40, the number of the point being computed from column 43, and
// "N(end)=" with the point count at column 65). It runs to its end without
// interruption and clears sweepOutdated; points that cannot be computed are
// marked in sensitivity.available.
#pragma once

#include "sensitivity/tolscan_state.h"

namespace koru {

// Does nothing when state.sweepOutdated is 0. Returns true when it computed.
bool computeSweep(Pc& pc, TolscanState& state);

}  // namespace koru
