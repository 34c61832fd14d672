// The step or impulse response y(t): one panel with the final value and the
// settling band as guides, the peak, the 10 % and 90 % crossings and the
// settling time marked where they are known.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct TimeResponseData {
    std::string title;
    std::string timeLabel = "t (s)";
    std::string yLabel = "y";
    std::vector<double> t, y;
    std::optional<double> final, settleBand;  // the band is final +- settleBand
    std::optional<double> peakTime, peak, overshootPct;
    std::optional<double> rise10Time, rise90Time;  // where y passes 10 % and 90 % of final
    std::optional<double> settlingTime;
    std::string footnote;
};

Figure timeResponseFigure(const TimeResponseData& data);

}  // namespace koru::plot
