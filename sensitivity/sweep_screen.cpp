/*
 * Wraps the sweep computation in its screen output: the fixed texts are written first, then a
 * callback rewrites the counter as state.sensitivity is filled.
 */
#include "sensitivity/sweep_screen.h"

#include "common/number_format.h"
#include "common/screen_kit.h"

namespace koru {

bool computeSweep(Pc& pc, TolscanState& state) {
    if (state.sweepOutdated == 0) return false;
    Display& d = pc.display();
    const std::vector<float>& grid = state.sweep.frequencies;
    writeAt(d, 5, 40, "N=");
    writeAt(d, 5, 65, "N(end)=" + formatSingle(static_cast<float>(grid.size())));
    state.sweepOutdated = 0;
    computeSensitivityValues(state.matrix, state.nodes, state.stamp, state.session.model.params[BlockEntry::SensitivityFactor],
                             grid, state.work, state.sensitivity, [&](int i) {
                                 writeAt(d, 5, 43, formatSingle(static_cast<float>(i)));
                                 // The callback runs inside the computation's loop, so the screen
                                 // is presented here for each count, before that point is worked
                                 // out.
                                 pc.present();
                             });
    return true;
}

}  // namespace koru
