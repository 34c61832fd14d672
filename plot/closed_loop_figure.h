// The Bode plot of a closed loop: |T| and |S| in dB over their phases,
// two panels sharing a log frequency axis, with the peaks Mt and Ms marked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct ClosedLoopData {
    std::string title;
    std::string frequencyLabel = "w (rad/s)";
    std::vector<double> w, tDb, tPhaseDeg, sDb, sPhaseDeg;
    std::optional<double> mtW, mtDb, msW, msDb, bandwidth;
    std::string footnote;
};

Figure closedLoopFigure(const ClosedLoopData& data);

}  // namespace koru::plot
