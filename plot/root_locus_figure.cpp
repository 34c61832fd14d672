#include "plot/root_locus_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace koru::plot {

namespace {

std::string shortNumber(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", v);
    return buffer;
}

}  // namespace

Figure rootLocusFigure(const RootLocusData& d) {
    Figure f;
    f.title = d.title;
    Panel p;
    p.equalAspect = true;
    p.x = axis("Re s (" + d.unit + ")");
    p.y = axis("Im s (" + d.unit + ")");
    // The view: the poles, zeros and marked points with a margin; branches
    // that run off to infinity leave it along their asymptotes.
    double xlo = 0, xhi = 0, ylim = 0;
    auto cover = [&](std::complex<double> z) {
        if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return;
        xlo = std::min(xlo, z.real());
        xhi = std::max(xhi, z.real());
        ylim = std::max(ylim, std::fabs(z.imag()));
    };
    for (auto z : d.poles) cover(z);
    for (auto z : d.zeros) cover(z);
    for (const auto& c : d.crossings) cover({0, c.w});
    for (double b : d.breakaway) cover(b);
    if (!d.asymptoteAnglesDeg.empty()) cover(d.asymptoteCenter);
    const double span = std::max({xhi - xlo, 2 * ylim, 0.2 * d.extent, 1e-300});
    const double pad = 0.3 * span;
    p.x.min = xlo - pad;
    p.x.max = xhi + pad;
    p.y.min = -(ylim + pad);
    p.y.max = ylim + pad;
    p.guides.push_back(guide(true, 0, {0.3, 0.3, 0.3}, Dash::solid, ""));
    p.guides.push_back(guide(false, 0, {0.55, 0.55, 0.55}, Dash::solid, ""));
    const double reach = 10 * (span + pad);
    for (double angle : d.asymptoteAnglesDeg) {
        const double a = angle * std::numbers::pi / 180;
        p.series.push_back(line("", {d.asymptoteCenter, d.asymptoteCenter + reach * std::cos(a)},
                                {0, reach * std::sin(a)}, kGrey, 1, Dash::dashed));
    }
    for (size_t b = 0; b < d.branches.size(); ++b) {
        std::vector<double> x, y;
        for (auto z : d.branches[b]) x.push_back(z.real()), y.push_back(z.imag());
        p.series.push_back(line(b == 0 ? "locus" : "", x, y, seriesColor(0), 2));
        p.series.back().arrows = true;
    }
    for (auto z : d.zeros) p.markers.push_back(marker(z.real(), z.imag(), MarkerShape::circle, seriesColor(1), "zero", "", 8));
    for (auto z : d.poles) p.markers.push_back(marker(z.real(), z.imag(), MarkerShape::cross, kRed, "pole", "", 8));
    for (double b : d.breakaway) p.markers.push_back(marker(b, 0, MarkerShape::square, seriesColor(2), "break-away"));
    for (const auto& c : d.crossings) {
        p.markers.push_back(marker(0, c.w, MarkerShape::dot, kBlack, "axis crossing", "K = " + shortNumber(c.k), 7));
        if (c.w > 0) p.markers.push_back(marker(0, -c.w, MarkerShape::dot, kBlack, "axis crossing", "", 7));
    }
    f.panels = {p};
    f.footnote = d.footnote;
    return f;
}

}  // namespace koru::plot
