// The frequencies of a batch analysis: a linear or logarithmic sweep in
// double precision, with the first and last point exactly the bounds given.
#pragma once

#include <vector>

namespace koru {

struct FrequencySweep {
    double from = 0;
    double to = 0;
    int points = 0;
    bool linear = false;
};

// points = 1 gives {from}; 0 or fewer gives nothing. A logarithmic sweep
// spaces the points by equal ratios (it needs 0 < from); a linear one by
// equal steps. Each point is computed from its index, so no rounding error
// accumulates along the sweep.
std::vector<double> sweepFrequencies(const FrequencySweep& sweep);

}  // namespace koru
