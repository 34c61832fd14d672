// The Nichols chart: the open loop's gain in dB against its phase in
// degrees, over the M contours (constant |T|, T = L/(1 + L) the loop closed
// with unit negative feedback) and the N contours (constant arg T), each
// drawn from T = M e^(j theta) through L = T/(1 - T) and repeated every 360
// degrees over the curve's phase range. The critical point (-180 deg, 0 dB
// and its repeats) is marked.
#pragma once

#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct NicholsData {
    std::string title;
    std::vector<double> phaseDeg, db;  // the open loop, in the order of the sweep
    std::string footnote;
};

Figure nicholsFigure(const NicholsData& data);

}  // namespace koru::plot
