/*
 * Builds the pole-zero map around a single radius. The poles and zeros together decide that limit,
 * roots within it set the view and become crosses and circles, and finite roots beyond it become
 * arrows. The arrow markers keep the true coordinates of their roots, and the renderer moves them
 * to the edge of the frame. The view therefore leaves extra room at its edges when there are roots
 * beyond the limit.
 */
#include "plot/pole_zero_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace koru::plot {

namespace {

std::string shortValue(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// "-1000", "-3 ± j4" (one note for a conjugate pair).
std::string rootText(std::complex<double> r) {
    if (r.imag() == 0) return shortValue(r.real());
    return shortValue(r.real()) + " \xC2\xB1 j" + shortValue(std::fabs(r.imag()));
}

}  // namespace

// Sorts the radii and stops at the first jump. Radii 1, 2 and 50 give 2, because 50 is more than
// 10 times 2. Roots at the origin are left out, since any radius after 0 would count as a jump.
double dominantRadius(const std::vector<std::complex<double>>& roots) {
    std::vector<double> radii;
    for (auto r : roots)
        if (std::isfinite(std::abs(r)) && std::abs(r) > 0) radii.push_back(std::abs(r));
    std::sort(radii.begin(), radii.end());
    for (size_t i = 1; i < radii.size(); ++i)
        if (radii[i] > kFarRatio * radii[i - 1]) return radii[i - 1];
    return std::numeric_limits<double>::infinity();
}

Figure poleZeroFigure(const PoleZeroData& d) {
    Figure f;
    f.title = d.title;
    Panel p;
    p.equalAspect = true;
    p.x = axis("Re s (" + d.unit + ")");
    p.y = axis("Im s (" + d.unit + ")");
    std::vector<std::complex<double>> all = d.zeros;
    all.insert(all.end(), d.poles.begin(), d.poles.end());
    // Automatic and dominant views both take the radius from the gap. When there is none the limit
    // is infinite, and every finite root counts as near.
    const double limit = d.view == PoleZeroView::whole ? std::numeric_limits<double>::infinity() : dominantRadius(all);
    auto near = [&](std::complex<double> r) { return std::abs(r) <= limit; };
    // The ranges start at 0, so the origin and both axis lines are in view even when all roots lie
    // to one side.
    double xlo = 0, xhi = 0, ylim = 0;
    auto cover = [&](std::complex<double> r) {
        if (!std::isfinite(r.real()) || !std::isfinite(r.imag()) || !near(r)) return;
        xlo = std::min(xlo, r.real());
        xhi = std::max(xhi, r.real());
        ylim = std::max(ylim, std::fabs(r.imag()));
    };
    for (auto z : all) cover(z);
    // The tiny floor marks the case where there are no roots, or all near ones sit at the origin.
    // The pad is then 1, and the view runs from -1 to 1.
    const double span = std::max({xhi - xlo, 2 * ylim, 1e-300});
    const double pad = span > 1e-300 ? 0.12 * span : 1;
    // Room at the edges for the arrows of the far roots.
    const bool far = std::any_of(all.begin(), all.end(), [&](std::complex<double> r) { return !near(r); });
    // Twice the pad stands in for a vanishing span, so a pad of 1 still gives an edge of 0.3.
    const double edge = far ? 0.15 * std::max(span, 2 * pad) : 0;
    p.x.min = xlo - pad - edge;
    p.x.max = xhi + pad + edge;
    p.y.min = -(ylim + pad + edge);
    p.y.max = ylim + pad + edge;
    p.guides.push_back(guide(true, 0, {0.3, 0.3, 0.3}, Dash::solid, ""));
    p.guides.push_back(guide(false, 0, {0.55, 0.55, 0.55}, Dash::solid, ""));
    for (auto z : d.zeros)
        if (near(z)) p.markers.push_back(marker(z.real(), z.imag(), MarkerShape::circle, seriesColor(0), "zero", "", 8));
    for (auto z : d.poles)
        if (near(z)) p.markers.push_back(marker(z.real(), z.imag(), MarkerShape::cross, kRed, "pole", "", 8));
    // A far root: an arrow at the edge in its direction (the renderer puts
    // it there), noted with its value; a conjugate pair shares one note.
    auto arrowTo = [&](std::complex<double> r, bool pole) {
        // Roots below the real axis are skipped, because the upper one of a pair draws both
        // arrows: -300 + j400 adds a second arrow at -300 - j400 without a note.
        if (!std::isfinite(r.real()) || !std::isfinite(r.imag()) || near(r) || r.imag() < 0) return;
        const Color c = pole ? kRed : seriesColor(0);
        p.markers.push_back(marker(r.real(), r.imag(), MarkerShape::arrow, c,
                                   pole ? "pole beyond the view" : "zero beyond the view",
                                   (pole ? "pole " : "zero ") + rootText(r), 7));
        if (r.imag() > 0) p.markers.push_back(marker(r.real(), -r.imag(), MarkerShape::arrow, c, p.markers.back().label, "", 7));
    };
    for (auto z : d.zeros) arrowTo(z, false);
    for (auto z : d.poles) arrowTo(z, true);
    f.panels = {p};
    f.footnote = std::to_string(d.poles.size()) + " poles, " + std::to_string(d.zeros.size()) + " finite zeros";
    // The first far root lies beyond kFarRatio times the limit, so a limit of 2 is reported as 20.
    if (far) f.footnote += "; the roots with |s| above " + shortValue(kFarRatio * limit) + " " + d.unit +
                          " are arrows at the edge, with their values";
    return f;
}

}  // namespace koru::plot
