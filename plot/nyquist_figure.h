// The Nyquist plot in the true complex plane (one unit as long on both
// axes): the branch of positive frequencies and its mirror, the negative
// frequencies, with arrows in the direction of increasing w; the unit
// circle; the critical point -1 (feedback gain K = -1) and, with a gain K,
// the point 1/K, the critical point of the loop with gain K fed back.
//
// With logRadius every point keeps its angle and its distance r from the
// origin becomes log2(1 + r): 0, 1 and the unit circle stay where they
// are, and a curve that runs off to infinity still leaves the
// neighbourhood of the critical point readable. Circles of |P| = 10, 100,
// ... are then drawn to read the compressed distances.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct NyquistData {
    std::string title;
    std::vector<double> w, re, im;  // the branch of positive w, w ascending
    std::optional<double> k;        // feedback gain: marks 1/K
    bool logRadius = false;
    // Real-axis crossings to mark (for example the margins' phase crossings).
    std::vector<double> markedRe;
};

Figure nyquistFigure(const NyquistData& data);

// The log-compressed radius of a point: angle kept, r -> log2(1 + r).
void compressRadius(double& re, double& im);

}  // namespace koru::plot
