/*
 * Builds the figure on top of the pole-zero map of the same poles and zeros. The view is widened
 * first, since the asymptote length depends on the final span; asymptotes, branches and markers
 * are then added in that order. The figure returned holds that one panel and the footnote.
 */
#include "plot/root_locus_figure.h"
#include "plot/number_text.h"
#include "plot/pole_zero_figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace koru::plot {

Figure rootLocusFigure(const RootLocusData& d) {
    // The pole-zero map, its view widened to the marked points.
    Figure f = poleZeroFigure({d.title, d.unit, d.zeros, d.poles});
    Panel& p = f.panels[0];
    p.markers.clear();  // drawn again above the branches
    auto cover = [&](double x, double y) {
        // The padding is 15 % of the current width, but at least 0.03 times the extent. With x
        // from -8 to 8 it is 2.4, so a break-away point at -7 moves the left end to -9.4.
        const double pad = 0.15 * std::max(*p.x.max - *p.x.min, 0.2 * d.extent);
        p.x.min = std::min(*p.x.min, x - pad), p.x.max = std::max(*p.x.max, x + pad);
        p.y.max = std::max(*p.y.max, std::fabs(y) + pad), p.y.min = -*p.y.max;
    };
    for (const auto& c : d.crossings) cover(0, c.w);
    for (double b : d.breakaway) cover(b, 0);
    if (!d.asymptoteAnglesDeg.empty()) cover(d.asymptoteCenter, 0);
    const double span = std::max(*p.x.max - *p.x.min, *p.y.max - *p.y.min);
    // The centre is already in view, so ten spans carry each ray past the edge at any angle.
    const double reach = 10 * span;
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
        // The mirrored crossing at -w carries no gain text; for w = 0 it would cover the first
        // dot.
        if (c.w > 0) p.markers.push_back(marker(0, -c.w, MarkerShape::dot, kBlack, "axis crossing", "", 7));
    }
    f.panels = {p};
    f.footnote = d.footnote;
    return f;
}

}  // namespace koru::plot
