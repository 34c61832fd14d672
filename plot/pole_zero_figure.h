// The pole-zero map: poles as crosses and zeros as circles in the complex
// s plane, one unit as long on both axes, with the imaginary axis (the
// border of stability) drawn through the origin.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct PoleZeroData {
    std::string title;
    std::string unit = "rad/s";  // of the real and imaginary parts
    std::vector<std::complex<double>> zeros, poles;
};

Figure poleZeroFigure(const PoleZeroData& data);

}  // namespace koru::plot
