/*
 * Ranks the sensitivity curves by their peak and turns the leading ones into a one-panel figure.
 * The rank also sets drawing order and colour, so the curve with the largest peak comes first and
 * gets colour 0.
 */
#include "plot/sensitivity_figure.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace koru::plot {

std::vector<size_t> topCurves(const std::vector<SensitivityCurve>& curves, int top) {
    std::vector<double> peak(curves.size(), 0);
    // Infinities are skipped too; a curve without a finite value keeps peak 0. A not-a-number peak
    // would break the ordering the sort relies on.
    for (size_t i = 0; i < curves.size(); ++i)
        for (double v : curves[i].values)
            if (std::isfinite(v)) peak[i] = std::max(peak[i], std::fabs(v));
    std::vector<size_t> order(curves.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return peak[a] > peak[b]; });
    // A negative `top` counts as 0, and the size can only shrink.
    order.resize(std::min(order.size(), size_t(std::max(0, top))));
    return order;
}

Figure sensitivityFigure(const SensitivityPlotData& d) {
    Figure f;
    f.title = d.title;
    Panel p;
    p.x = axis(d.frequencyLabel, Scale::log);
    p.y = axis(d.quantity);
    p.y.include = 0;
    int colour = 0;
    for (size_t i : topCurves(d.curves, d.top))
        p.series.push_back(line(d.curves[i].element, d.w, d.curves[i].values, seriesColor(colour++), 2.2));
    p.guides.push_back(guide(false, 0, {0.4, 0.4, 0.4}, Dash::solid, ""));
    if (d.curves.size() > p.series.size())
        p.note = "the " + std::to_string(p.series.size()) + " of " + std::to_string(d.curves.size()) +
                 " elements with the largest sensitivity";
    f.panels = {p};
    return f;
}

}  // namespace koru::plot
