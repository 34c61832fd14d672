// The response parameters form of tolscan and loopcheck: the user confirms
// or changes the frequency sweep (scale, lower and upper frequency, number of
// points, and tolscan's y-axis or loopcheck's axis scaling factors); leaving
// the form with Esc rebuilds the sweep frequencies when they are outdated.
//
// Layout: the title on row 1, the normalizing frequency on row 2, a frame,
// every prompt at column 10 and every value at column 50, values in the
// general number form. The legend row waits for Enter (one editing pass over
// all fields) or Esc (leave). In a pass a refused value is answered by a beep
// and the same field is asked again (the lower frequency for the frequency
// checks); nothing is stored until the values pass.
#pragma once

#include <string_view>
#include <vector>

#include "common/frequency_grid.h"
#include "common/network_function.h"
#include "platform/pc.h"

namespace koru {

// The sweep a program keeps for its whole run.
struct FrequencySweep {
    SweepSettings settings;
    std::vector<float> frequencies;  // frequencies[i - 1] = grid point i
    float frequencyRatio = 1;        // loopcheck: ratio of neighbouring log points
};

// Shows the form until Esc. On the way out it rebuilds `sweep.frequencies`
// (and loopcheck's frequencyRatio) when they must be: tolscan when
// *sweepOutdated or parametersPending is 1, loopcheck when a pass of this
// visit changed the scale, a frequency or the point count, or
// parametersPending is 1. Then parametersPending = 0. Returns true when the
// grid was rebuilt (loopcheck then recreates its response table and margin
// lists for the new point count).
//
// tolscan passes its sweepOutdated flag, which a pass that changed a value
// sets to 1 together with block entry 11 of `model`; loopcheck passes null.
// `model` gives the sourceFile of the legend row.
bool runSweepForm(Pc& pc, SweepVariant variant, FrequencySweep& sweep, int& parametersPending,
                  int* sweepOutdated, NetworkFunction& model, std::string_view frequencyLabel);

// tolscan's box for the manual y-axis limits (rows 14 ... 18): both limits
// 0 become -1 and 1; the two are edited until the upper is above the lower.
void runResponseLimits(Pc& pc, SweepSettings& settings);

}  // namespace koru
