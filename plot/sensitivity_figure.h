// The sensitivity plot: the normalized sensitivity of |H(jw)| to each of
// the elements that matter most, one colour each, over a log frequency
// axis. The elements are ranked by the largest magnitude their sensitivity
// reaches over the sweep. Curves that are the same at every frequency (the
// symmetric elements of a ladder) are one line with one legend entry,
// "L2 = L4", since one would hide the other.
#pragma once

#include <string>
#include <vector>

#include "plot/figure.h"

namespace koru::plot {

struct SensitivityCurve {
    std::string element;
    std::vector<double> values;  // one per frequency
};

// Curves of another source over their own frequencies (another circuit, a
// measurement), drawn dashed with the legend entry "LABEL: ELEMENT".
struct SensitivityOverlay {
    std::string label;
    std::vector<double> w;
    std::vector<SensitivityCurve> curves;
};

struct SensitivityPlotData {
    std::string title;
    std::string frequencyLabel = "w (rad/s)";
    std::string quantity = "sensitivity of |H|  (d|H|/|H|) / (dx/x)";
    std::vector<double> w;
    std::vector<SensitivityCurve> curves;
    int top = 6;
    std::vector<SensitivityOverlay> overlays;
};

// Indices of the `top` curves with the largest peak |value| (not-a-number
// values ignored), largest first; equal peaks keep the order of the list.
std::vector<size_t> topCurves(const std::vector<SensitivityCurve>& curves, int top);

Figure sensitivityFigure(const SensitivityPlotData& data);

}  // namespace koru::plot
