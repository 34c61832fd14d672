/*
 * Builds the frequency list of a sweep from the index of each point, then overwrites both ends
 * with the given bounds.
 */
#include "analysis/frequency_points.h"

#include <cmath>

namespace koru {

std::vector<double> sweepFrequencies(const FrequencySweep& sweep) {
    std::vector<double> w;
    if (sweep.points <= 0) {
        return w;
    }
    w.reserve(static_cast<size_t>(sweep.points));
    if (sweep.points == 1) {
        w.push_back(sweep.from);
        return w;
    }
    // There are at least 2 points here, so this is not 0; as a double it keeps i / last from being
    // integer division.
    const double last = sweep.points - 1;
    if (sweep.linear) {
        for (int i = 0; i < sweep.points; ++i) {
            w.push_back(sweep.from + (sweep.to - sweep.from) * (i / last));
        }
    } else {
        // Powers of ten, so that a sweep over whole decades hits them exactly.
        const double logFrom = std::log10(sweep.from);
        const double logSpan = std::log10(sweep.to) - logFrom;
        for (int i = 0; i < sweep.points; ++i) {
            w.push_back(std::pow(10.0, logFrom + logSpan * (i / last)));
        }
    }
    // log10 and pow may round the ends slightly off the bounds.
    w.front() = sweep.from;
    w.back() = sweep.to;
    return w;
}

}  // namespace koru
