/*
 * Builds the positive branch point by point, reads it backwards with the sign of the imaginary
 * part changed to get the mirror, and joins the two with an arc when there are poles at the
 * origin. The branches hold coordinates after the optional compression, while the reach of the
 * curve is measured before it. The reach decides whether the view closes in on -1, and the view
 * then decides which reference circles are drawn. Series are pushed from the bottom layer to the
 * top one.
 */
#include "plot/nyquist_figure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

namespace koru::plot {

namespace {

Series circle(double radius, Color c, Dash dash, double width, std::string label = "") {
    Series s;
    s.label = std::move(label);
    s.color = c;
    s.dash = dash;
    s.width = width;
    const int n = 240;
    // The loop includes i = n, so the last point falls on the first and the outline closes.
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / n;
        s.x.push_back(radius * std::cos(a));
        s.y.push_back(radius * std::sin(a));
    }
    return s;
}

std::string shortValue(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

}  // namespace

void compressRadius(double& re, double& im) {
    const double r = std::hypot(re, im);
    // The origin stays where it is, since the scale would be 0/0. An infinite radius has no place
    // in the plane and turns into not-a-number, which breaks the line there.
    if (!std::isfinite(r) || r == 0) {
        if (std::isinf(r)) re = im = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // A distance of 3 becomes log2(4) = 2, so (0, 3) moves to (0, 2); a distance of 1 gives a
    // scale of 1.
    const double scale = std::log2(1 + r) / r;
    re *= scale;
    im *= scale;
}

Figure nyquistFigure(const NyquistData& d) {
    auto place = [&](double& x, double& y) {
        if (d.logRadius) compressRadius(x, y);
    };
    Figure f;
    f.title = d.title;
    Panel p;
    p.equalAspect = true;
    p.x = axis(d.logRadius ? "Re P(jw)  (radius log-compressed: log2(1 + |P|))" : "Re P(jw)");
    p.y = axis(d.logRadius ? "Im P(jw)  (compressed)" : "Im P(jw)");
    p.x.include = 0;
    p.y.include = 0;

    Series positive = line("w > 0", {}, {}, seriesColor(0), 2.2);
    positive.arrows = true;
    Series negative = line("w < 0 (mirror)", {}, {}, seriesColor(0), 1.6, Dash::dashed);
    negative.arrows = true;
    // Vectors of unequal length are read up to the shortest one.
    const size_t n = std::min({d.w.size(), d.re.size(), d.im.size()});
    // A value at w = 0 is used only without integrators, because with them the curve starts on the
    // arc instead.
    const bool fromZero = d.atZero && std::isfinite(d.atZero->real()) && std::isfinite(d.atZero->imag()) &&
                          d.originPoles == 0;
    // Grows in step with the points of the positive branch, so one index serves both when the
    // start is labelled.
    std::vector<double> ws;
    if (fromZero) {
        double x = d.atZero->real(), y = d.atZero->imag();
        place(x, y);
        positive.x.push_back(x);
        positive.y.push_back(y);
        ws.push_back(0);
    }
    double reach = 0;  // the largest |P| of the curve
    for (size_t i = 0; i < n; ++i) {
        // The point for w = 0 is already in place, so samples at or below 0 would make the curve
        // step back.
        if (fromZero && d.w[i] <= 0) continue;
        double x = d.re[i], y = d.im[i];
        // Measured before the point is placed, so the footnote and the dwarfing test see the true
        // |P| and not the compressed one.
        if (std::isfinite(std::hypot(x, y))) reach = std::max(reach, std::hypot(x, y));
        place(x, y);
        positive.x.push_back(x);
        positive.y.push_back(y);
        ws.push_back(d.w[i]);
    }
    if (fromZero) reach = std::max(reach, std::abs(*d.atZero));
    const size_t m = positive.x.size();
    // w from -infinity up to 0: the mirror image walked backwards.
    for (size_t i = m; i-- > 0;) {
        negative.x.push_back(positive.x[i]);
        negative.y.push_back(-positive.y[i]);
    }
    // The arc at infinity of the integrators: from the end of the mirror
    // (w = 0-) clockwise to the start of the curve (w = 0+).
    std::optional<Series> arc;
    if (d.originPoles > 0) {
        size_t first = 0;
        while (first < m && !(std::isfinite(positive.x[first]) && std::isfinite(positive.y[first]))) ++first;
        // Without a finite point there is no radius for the arc, and it is left out.
        if (first < m) {
            const double r = std::hypot(positive.x[first], positive.y[first]);
            // The mirror ends at the conjugate of the curve's first point, hence the negated
            // angle.
            const double to = std::atan2(positive.y[first], positive.x[first]), from = -to;
            // Clockwise by about 180 degrees a pole; the ends decide exactly.
            const double turns = std::round((from - to - d.originPoles * M_PI) / (2 * M_PI));
            const double sweep = from - to - turns * 2 * M_PI;
            Series a = line("arc at infinity (w = 0- ... 0+)", {}, {}, seriesColor(0), 1.4, Dash::dotted);
            // About two degrees a step, since each pole adds roughly 180 degrees.
            const int steps = 90 * d.originPoles;
            for (int i = 0; i <= steps; ++i) {
                const double angle = from - sweep * i / steps;
                a.x.push_back(r * std::cos(angle));
                a.y.push_back(r * std::sin(angle));
            }
            arc = a;
        }
    }

    const bool critical = d.view == NyquistView::critical ||
                          (d.view == NyquistView::automatic && !d.logRadius && reach > kDwarfingExtent);
    // The curve, the unit circle and the marked points decide the extent;
    // the reference circles show only where they fall inside it. Around the
    // critical point: the unit circle and the marks within a few units of it.
    double xlo = -1.15, xhi = 1.15, ylim = 1.15;
    auto cover = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        // The distance counts from -1 and not from the origin, so one far crossing or a distant
        // 1/K cannot stretch the close view.
        if (critical && std::hypot(x + 1, y) > 6) return;
        xlo = std::min(xlo, x);
        xhi = std::max(xhi, x);
        ylim = std::max(ylim, std::fabs(y));
    };
    if (critical) {
        xlo = -2.2;
        xhi = 1.2;
        ylim = 1.5;
        for (double re : d.markedRe) cover(re, 0);
    } else {
        for (size_t i = 0; i < m; ++i) cover(positive.x[i], positive.y[i]);
    }
    // K = 0 has no finite 1/K. The marker further down is guarded by the same test, so a point
    // that is drawn has also been offered to the view.
    if (d.k && *d.k != 0 && std::isfinite(*d.k)) {
        double x = 1 / *d.k, y = 0;
        place(x, y);
        cover(x, y);
    }
    const double pad = 0.06 * std::max(xhi - xlo, 2 * ylim);
    xlo -= pad;
    xhi += pad;
    ylim += pad;
    // The farthest edge of the view from the origin, used to stop the reference circles.
    const double extent = std::max({-xlo, xhi, ylim});
    p.series.push_back(circle(1, kGrey, Dash::dotted, 1.4, "unit circle"));
    // The circle for 10 has the radius log2(11) = 3.46 and the one for 100 has 6.66. Circles
    // beyond the extent are left out, and the bound on r ends the loop in a very wide view.
    if (d.logRadius)
        for (double r = 10; std::log2(1 + r) < extent && r < 1e12; r *= 10) {
            const double rc = std::log2(1 + r);
            p.series.push_back(circle(rc, {0.7, 0.7, 0.7}, Dash::dotted, 1.0));
            p.markers.push_back(marker(rc * std::cos(M_PI / 4), rc * std::sin(M_PI / 4), MarkerShape::dot,
                                 {0.6, 0.6, 0.6}, "", "|P| = " + shortValue(r), 1.5));
        }
    // The dashed mirror goes below the solid branch, which stays readable where the two meet.
    p.series.push_back(negative);
    p.series.push_back(positive);
    if (arc) p.series.push_back(*arc);
    p.guides.push_back(guide(true, 0, {0.55, 0.55, 0.55}, Dash::solid, ""));
    p.guides.push_back(guide(false, 0, {0.55, 0.55, 0.55}, Dash::solid, ""));

    p.markers.push_back(marker(-1, 0, MarkerShape::plus, kRed, "critical point -1 (K = -1)", "-1", 9));
    if (d.k && *d.k != 0 && std::isfinite(*d.k)) {
        double x = 1 / *d.k, y = 0;
        place(x, y);
        p.markers.push_back(marker(x, y, MarkerShape::cross, seriesColor(4), "1/K, K = " + shortValue(*d.k),
                             "1/K = " + shortValue(1 / *d.k), 8));
    }
    for (double re : d.markedRe) {
        double x = re, y = 0;
        place(x, y);
        p.markers.push_back(marker(x, y, MarkerShape::circle, seriesColor(3), "real-axis crossing", "", 5));
    }
    // The start of the positive branch: w = 0 where P(0) is known, else the
    // first point of the sweep; a curve with integrators starts on its arc.
    if (d.originPoles == 0)
        for (size_t i = 0; i < m; ++i)
            if (std::isfinite(positive.x[i]) && std::isfinite(positive.y[i])) {
                p.markers.push_back(marker(positive.x[i], positive.y[i], MarkerShape::square, seriesColor(0), "",
                                     "w = " + shortValue(ws[i]), 3.5));
                break;
            }
    if (critical && reach > 0)
        f.footnote = "the view around the critical point -1; the curve reaches |P| = " + shortValue(reach);
    p.x.min = xlo;
    p.x.max = xhi;
    p.y.min = -ylim;
    p.y.max = ylim;
    f.panels = {p};
    return f;
}

}  // namespace koru::plot
