/*
 * Builds a one-panel figure with a marker for each pole and zero. The limits grow from the origin
 * over the finite roots, so the origin is always in view, and they are symmetric about the real
 * axis.
 */
#include "plot/pole_zero_figure.h"

#include <algorithm>
#include <cmath>

namespace koru::plot {

Figure poleZeroFigure(const PoleZeroData& d) {
    Figure f;
    f.title = d.title;
    Panel p;
    p.equalAspect = true;
    p.x = axis("Re s (" + d.unit + ")");
    p.y = axis("Im s (" + d.unit + ")");
    double xlo = 0, xhi = 0, ylim = 0;
    auto cover = [&](std::complex<double> r) {
        if (!std::isfinite(r.real()) || !std::isfinite(r.imag())) return;
        xlo = std::min(xlo, r.real());
        xhi = std::max(xhi, r.real());
        ylim = std::max(ylim, std::fabs(r.imag()));
    };
    for (auto z : d.zeros) cover(z);
    for (auto z : d.poles) cover(z);
    const double span = std::max({xhi - xlo, 2 * ylim, 1e-300});
    // Roots at -1 +- 2i give a span of 4 and a pad of 0.48. With no roots, or all at the origin,
    // the span is its floor of 1e-300 and a pad of 1 shows -1 to 1.
    const double pad = span > 1e-300 ? 0.12 * span : 1;
    p.x.min = xlo - pad;
    p.x.max = xhi + pad;
    p.y.min = -(ylim + pad);
    p.y.max = ylim + pad;
    p.guides.push_back(guide(true, 0, {0.3, 0.3, 0.3}, Dash::solid, ""));
    p.guides.push_back(guide(false, 0, {0.55, 0.55, 0.55}, Dash::solid, ""));
    for (auto z : d.zeros) p.markers.push_back(marker(z.real(), z.imag(), MarkerShape::circle, seriesColor(0), "zero", "", 8));
    // Poles follow the zeros, so a cross stays visible over a circle at the same place.
    for (auto z : d.poles) p.markers.push_back(marker(z.real(), z.imag(), MarkerShape::cross, kRed, "pole", "", 8));
    f.panels = {p};
    f.footnote = std::to_string(d.poles.size()) + " poles, " + std::to_string(d.zeros.size()) + " finite zeros";
    return f;
}

}  // namespace koru::plot
