/*
 * Turns an open-loop curve into a figure with one panel. It first measures the finite points and
 * rounds the view outwards, then draws the grid of constant |T| and constant arg T for every turn
 * the view touches, and lays the curve over it. The view has to be settled before the grid,
 * because the contour labels are placed by the gain range. The renderer draws series in list
 * order, so the curve is added last.
 */
#include "plot/nichols_figure.h"
#include "plot/number_text.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace koru::plot {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A contour through T values: L = T/(1 - T) as (phase in -360 ... 0, dB),
// broken where the phase wraps.
void addContour(Panel& p, const std::vector<std::complex<double>>& ts, double shift, const std::string& note,
                double yMin, double yMax) {
    std::vector<double> x, y;
    for (const auto& t : ts) {
        // With a magnitude of 1 and an angle of 0 this would divide by zero; the samples passed in
        // leave T = 1 out.
        const std::complex<double> l = t / (1.0 - t);
        double phase = std::arg(l) * 180 / std::numbers::pi;
        // std::arg gives -180 to 180, so a phase of 170 becomes -190.
        if (phase > 0) phase -= 360;
        const double db = 20 * std::log10(std::abs(l));
        // A step from -359 to -1 is a wrap and not a line across the chart; the not-a-number point
        // makes the renderer lift the pen.
        if (!x.empty() && std::isfinite(x.back()) && std::fabs(phase + shift - x.back()) > 180) {
            x.push_back(kNan);
            y.push_back(kNan);
        }
        x.push_back(phase + shift);
        y.push_back(db);
    }
    Series s = line("", x, y, {0.6, 0.6, 0.6}, 0.8, Dash::dotted);
    p.series.push_back(s);
    // The label at the contour's point nearest the top of the view.
    if (!note.empty()) {
        // An index equal to the size means that no point lies in view, and then no label is added.
        size_t best = x.size();
        for (size_t i = 0; i < x.size(); ++i)
            if (std::isfinite(y[i]) && y[i] <= yMax && y[i] >= yMin && (best == x.size() || y[i] > y[best])) best = i;
        if (best < x.size()) p.markers.push_back(marker(x[best], y[best], MarkerShape::dot, {0.6, 0.6, 0.6}, "", note, 2));
    }
}

}  // namespace

Figure nicholsFigure(const NicholsData& d) {
    Figure f;
    f.title = d.title;
    Panel p;
    p.x = axis("open-loop phase (deg)");
    p.x.step = 45;
    p.y = axis("open-loop gain (dB)");
    double lo = -360, hi = 0, yMin = -40, yMax = 40;
    bool any = false;
    for (size_t i = 0; i < d.phaseDeg.size(); ++i) {
        if (!std::isfinite(d.phaseDeg[i]) || !std::isfinite(d.db[i])) continue;
        // The first finite point replaces the default ranges, so they count only when the curve
        // has no finite point.
        if (!any) lo = hi = d.phaseDeg[i], yMin = yMax = d.db[i], any = true;
        lo = std::min(lo, d.phaseDeg[i]), hi = std::max(hi, d.phaseDeg[i]);
        yMin = std::min(yMin, d.db[i]), yMax = std::max(yMax, d.db[i]);
    }
    // Keeps -180 in view with a spare 45 degree step on both sides: phases from -200 to -100 give
    // -270 to -45.
    lo = std::floor(std::min(lo, -180.0) / 45) * 45 - 45;
    hi = std::ceil(std::max(hi, -180.0) / 45) * 45 + 45;
    yMin = std::floor(std::min(yMin, -20.0) / 10) * 10;
    yMax = std::ceil(std::max(yMax, 20.0) / 10) * 10;
    p.x.min = lo, p.x.max = hi, p.y.min = yMin, p.y.max = yMax;
    const double mDb[] = {-20, -12, -6, -3, -1, 0, 0.5, 1, 3, 6, 12};
    const double nDeg[] = {-5, -10, -20, -30, -45, -60, -90, -120, -150, -180, -210, -240, -270, -300, -330, -355};
    // Turn -1 has a shift of 0 and covers -360 to 0. A view from -270 to -45 gives turns -1 and 0.
    for (int turn = int(std::floor(lo / 360)); turn <= int(std::ceil(hi / 360)); ++turn) {
        const double shift = 360.0 * (turn + 1);
        for (double m : mDb) {
            const double mag = std::pow(10, m / 20);
            std::vector<std::complex<double>> ts;
            // Starting at 1 and ending at 719 skips angle 0, which at 0 dB would be T = 1.
            for (int i = 1; i < 720; ++i) ts.push_back(std::polar(mag, (i / 720.0) * 2 * std::numbers::pi));
            // Labels go on the unshifted turn alone, so the repeats do not write them again.
            addContour(p, ts, shift, turn == -1 ? shortNumber(m, 6) + " dB" : "", yMin, yMax);
        }
        for (double n : nDeg) {
            std::vector<std::complex<double>> ts;
            // The magnitude runs from 0.001 to 1000 in even logarithmic steps; i = 200 gives 1.
            for (int i = 0; i <= 400; ++i) ts.push_back(std::polar(std::pow(10, -3 + 6 * i / 400.0), n * std::numbers::pi / 180));
            addContour(p, ts, shift, "", yMin, yMax);
        }
        p.markers.push_back(marker(-180 + 360.0 * (turn + 1), 0, MarkerShape::plus, kRed, "critical point"));
    }
    p.series.push_back(line("open loop", d.phaseDeg, d.db, seriesColor(0), 2));
    p.series.back().arrows = true;
    f.panels = {p};
    f.footnote = d.footnote.empty() ? "M contours (|T| in dB) and N contours (arg T every listed angle), T = L/(1 + L)"
                                    : d.footnote;
    return f;
}

}  // namespace koru::plot
