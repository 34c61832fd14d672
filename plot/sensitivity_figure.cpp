/*
 * Ranks sensitivity curves by peak magnitude, merges equal ones into groups and draws one line per
 * group. All curves are ranked before grouping, so each group starts with its highest-ranked
 * member, which supplies the values drawn. Overlays follow as dashed lines and take no part in the
 * ranking or grouping.
 */
#include "plot/sensitivity_figure.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace koru::plot {

std::vector<size_t> topCurves(const std::vector<SensitivityCurve>& curves, int top) {
    // A curve without a finite value keeps peak 0, so it ranks behind every curve with a nonzero
    // one.
    std::vector<double> peak(curves.size(), 0);
    for (size_t i = 0; i < curves.size(); ++i)
        for (double v : curves[i].values)
            if (std::isfinite(v)) peak[i] = std::max(peak[i], std::fabs(v));
    std::vector<size_t> order(curves.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return peak[a] > peak[b]; });
    order.resize(std::min(order.size(), size_t(std::max(0, top))));
    return order;
}

namespace {

// The same curve: every value equal within a billionth of the peak, or
// missing in both.
bool sameCurve(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    double peak = 0;
    for (double v : a)
        if (std::isfinite(v)) peak = std::max(peak, std::fabs(v));
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::isfinite(a[i]) != std::isfinite(b[i])) return false;
        // The tolerance follows the peak of a: with a peak of 0.5, values may differ by 5e-10. If
        // a is zero throughout, b must match exactly.
        if (std::isfinite(a[i]) && std::fabs(a[i] - b[i]) > 1e-9 * peak) return false;
    }
    return true;
}

}  // namespace

Figure sensitivityFigure(const SensitivityPlotData& d) {
    Figure f;
    f.title = d.title;
    Panel p;
    p.x = axis(d.frequencyLabel, Scale::log);
    p.y = axis(d.quantity);
    p.y.include = 0;
    // Groups of equal curves in rank order; the first `top` groups are drawn.
    std::vector<std::vector<size_t>> groups;
    for (size_t i : topCurves(d.curves, int(d.curves.size()))) {
        auto same = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& g) {
            // Comparing with the first member, not the latest, keeps small differences from adding
            // up along a group.
            return sameCurve(d.curves[g[0]].values, d.curves[i].values);
        });
        if (same != groups.end())
            same->push_back(i);
        else
            groups.push_back({i});
    }
    // The limit counts lines, not elements: with top = 2 and groups L2 = L4, C1 and C3, two lines
    // stay and the note reads 3 of 4.
    groups.resize(std::min(groups.size(), size_t(std::max(0, d.top))));
    int colour = 0;
    size_t shown = 0;
    for (const std::vector<size_t>& g : groups) {
        std::string label;
        for (size_t i : g) label += (label.empty() ? "" : " = ") + d.curves[i].element;
        p.series.push_back(line(label, d.w, d.curves[g[0]].values, seriesColor(colour++), 2.2));
        shown += g.size();
    }
    // The colour count runs on from the groups, so colours repeat only after ten lines.
    for (const SensitivityOverlay& o : d.overlays)
        for (const SensitivityCurve& c : o.curves)
            p.series.push_back(line(o.label + ": " + c.element, o.w, c.values, seriesColor(colour++), 1.8, Dash::dashed));
    p.guides.push_back(guide(false, 0, {0.4, 0.4, 0.4}, Dash::solid, ""));
    if (d.curves.size() > shown)
        p.note = "the " + std::to_string(shown) + " of " + std::to_string(d.curves.size()) +
                 " elements with the largest sensitivity";
    f.panels = {p};
    return f;
}

}  // namespace koru::plot
