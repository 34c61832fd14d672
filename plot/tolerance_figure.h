// The tolerance band: the nominal |H| in dB with the first-order
// worst-case band and the statistical (root sum of squares) band shaded,
// and, when the Monte Carlo run was made, its 1 % and 99 % percentiles and
// its envelope (lowest and highest sample) as lines. Where the linear
// estimate breaks down the frequency range is shaded grey on the axis.
#pragma once

#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct ToleranceBandData {
    std::string title;
    std::string frequencyLabel = "w (rad/s)";
    std::vector<double> w, db;
    std::vector<double> worstLowDb, worstHighDb;
    std::vector<double> rssLowDb, rssHighDb;
    // Empty when no Monte Carlo run was made.
    std::vector<double> mcP1Db, mcP99Db, mcMinDb, mcMaxDb;
    int mcSamples = 0;
    // One flag per frequency: the Monte Carlo run disagrees with the linear
    // estimate there.
    std::vector<bool> linearBreaksDown;
    std::string tolerances;    // "R 1 %, C 5 %" for the panel note
    std::string distribution;  // stated under the plot
};

Figure toleranceFigure(const ToleranceBandData& data);

}  // namespace koru::plot
