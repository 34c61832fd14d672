// The pole-zero map: poles as crosses and zeros as circles in the complex
// s plane, one unit as long on both axes, with the imaginary axis (the
// border of stability) drawn through the origin.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

// What the map shows: every root, or the dominant ones (those up to the
// first gap of more than kFarRatio in |s| counted from the origin) with the
// far roots as arrows at the edge, in their direction, with their values;
// automatic: the dominant roots when the far ones would squeeze them.
enum class PoleZeroView { automatic, whole, dominant };
inline constexpr double kFarRatio = 10;

struct PoleZeroData {
    std::string title;
    std::string unit = "rad/s";  // of the real and imaginary parts
    std::vector<std::complex<double>> zeros, poles;
    PoleZeroView view = PoleZeroView::automatic;
};

// The largest |s| of the dominant roots: every root when there is no gap
// (infinity).
double dominantRadius(const std::vector<std::complex<double>>& roots);

Figure poleZeroFigure(const PoleZeroData& data);

}  // namespace koru::plot
