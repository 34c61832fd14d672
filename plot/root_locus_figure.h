// The root locus: its branches in the complex s plane (one unit as long on
// both axes), the open-loop poles (crosses) and zeros (circles), the
// asymptotes (dashed, from their centre), the break-away points and the
// imaginary-axis crossings, each crossing with its gain.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct RootLocusData {
    std::string title;
    std::string unit = "rad/s";
    std::vector<std::vector<std::complex<double>>> branches;
    std::vector<std::complex<double>> poles, zeros;
    struct Crossing {
        double w = 0, k = 0;
    };
    std::vector<Crossing> crossings;
    std::vector<double> breakaway;  // on the real axis
    double asymptoteCenter = 0;
    std::vector<double> asymptoteAnglesDeg;
    double extent = 1;  // the view spans about 1.6 times this about the origin
    std::string footnote;
};

Figure rootLocusFigure(const RootLocusData& data);

}  // namespace koru::plot
