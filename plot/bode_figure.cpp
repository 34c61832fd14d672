/*
 * Builds the magnitude and phase panels from sampled responses, then lays the margin marks over
 * them. Phases are unwrapped before anything else uses them, because the tick step, the curves and
 * the margin bars must all refer to the same continuous curve. Margins are taken as given; only
 * the curve's height at each crossing is computed here, by interpolation, and a result that is not
 * a number means the crossing lies outside the samples.
 */
#include "plot/bode_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace koru::plot {

namespace {

std::string fixed(double v, int places, const char* unit) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f%s", places, v, unit);
    return buf;
}

// A step of 15, 30, 45, 90 or 180 degrees that gives 4 to 9 ticks.
double phaseStep(const std::vector<double>& phase) {
    // The range starts inverted, so with no finite phase hi stays below lo and the default of 45
    // is returned.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double p : phase)
        if (std::isfinite(p)) lo = std::min(lo, p), hi = std::max(hi, p);
    if (!(hi >= lo)) return 45;
    // The smallest step that leaves at most 8 intervals wins: a range of 200 degrees is 13.3 steps
    // of 15 but 6.7 steps of 30, so 30 is chosen.
    for (double step : {15.0, 30.0, 45.0, 90.0, 180.0, 360.0})
        if ((hi - lo) / step <= 8) return step;
    return 720;
}

}  // namespace

std::vector<double> unwrapDegrees(const std::vector<double>& phaseDeg) {
    std::vector<double> out = phaseDeg;
    // The offset carries over to all later points, and previous holds the last finite unwrapped
    // value, so a gap in the data does not reset the turn count.
    double offset = 0, previous = std::numeric_limits<double>::quiet_NaN();
    for (size_t i = 0; i < out.size(); ++i) {
        if (!std::isfinite(phaseDeg[i])) continue;
        if (std::isfinite(previous)) {
            // For 170 followed by -170 the jump is -340, which rounds to -1 turn; the offset
            // becomes 360 and the point is drawn at 190.
            const double jump = phaseDeg[i] + offset - previous;
            offset -= 360 * std::round(jump / 360);
        }
        out[i] = phaseDeg[i] + offset;
        previous = out[i];
    }
    return out;
}

double interpolateLogX(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
    const size_t n = std::min(xs.size(), ys.size());
    if (n == 0 || !(x > 0)) return std::numeric_limits<double>::quiet_NaN();
    // The binary search needs xs ascending; it finds the first sample not below x, which is the
    // right end of the interval.
    const auto it = std::lower_bound(xs.begin(), xs.begin() + long(n), x);
    if (it == xs.begin() + long(n)) return std::numeric_limits<double>::quiet_NaN();
    const size_t j = size_t(it - xs.begin());
    // An exact hit is answered before the j == 0 test, so x equal to the first sample gets its
    // value although it has no left neighbour.
    if (xs[j] == x) return ys[j];
    if (j == 0) return std::numeric_limits<double>::quiet_NaN();
    // The fraction is measured in logarithms: x = 100 between 10 and 1000 gives f = 0.5, the
    // midpoint on a log axis.
    const double f = (std::log(x) - std::log(xs[j - 1])) / (std::log(xs[j]) - std::log(xs[j - 1]));
    return ys[j - 1] + f * (ys[j] - ys[j - 1]);
}

Figure bodeFigure(const BodeData& d) {
    Figure f;
    f.title = d.title;
    f.sharedX = true;
    Panel mag, ph;
    mag.x = axis(d.frequencyLabel, d.frequencyScale);
    mag.y = axis("|H| (dB)");
    ph.x = mag.x;
    ph.y = axis("phase (degrees)");
    const std::vector<double> phase = unwrapDegrees(d.phaseDeg);
    std::vector<double> allPhases = phase;
    for (const BodeOverlay& o : d.overlays) {
        const std::vector<double> p = unwrapDegrees(o.phaseDeg);
        allPhases.insert(allPhases.end(), p.begin(), p.end());
    }
    // The step is chosen from the response and overlays together, so that an overlay with a wider
    // phase range does not crowd the axis with ticks.
    ph.y.step = phaseStep(allPhases);
    // A lone response gets no label and so no legend entry; with overlays it needs a name to be
    // told apart.
    const std::string label = d.overlays.empty() ? "" : d.label.empty() ? "response" : d.label;
    mag.series.push_back(line(label, d.w, d.db, seriesColor(0), 2.2));
    ph.series.push_back(line("", d.w, phase, seriesColor(0), 2.2));
    // Green and red mark the margins: the overlays take the other colours.
    static constexpr int kOverlayColours[] = {1, 4, 5, 6, 7, 8};
    size_t colour = 0;
    for (const BodeOverlay& o : d.overlays) {
        // The colours repeat from the seventh overlay on.
        const Color c = seriesColor(kOverlayColours[colour++ % std::size(kOverlayColours)]);
        mag.series.push_back(line(o.label, o.w, o.db, c, 1.8, Dash::dashed));
        if (!o.phaseDeg.empty()) ph.series.push_back(line("", o.w, unwrapDegrees(o.phaseDeg), c, 1.8, Dash::dashed));
    }
    mag.heightWeight = 1.15;
    if (d.margins) {
        mag.guides.push_back(guide(false, 0, kGrey, Dash::dashed, "0 dB"));
        for (const auto& c : d.margins->gainCrossings) {
            const double p = interpolateLogX(d.w, phase, c.w);
            mag.guides.push_back(guide(true, c.w, seriesColor(2), Dash::dashed, ""));
            ph.guides.push_back(guide(true, c.w, seriesColor(2), Dash::dashed, ""));
            // A crossing outside the sampled range keeps its vertical guides but gets no bar or
            // marker, as there is no curve point to attach them to.
            if (std::isfinite(p)) {
                // The margin is the way from -180 degrees (the turn nearest
                // the curve) up to the phase at the crossing.
                const double base = p - c.phaseMarginDeg;
                // With p = -135 and a margin of 45 the bar starts at -180; on a curve unwrapped to
                // 225 it starts at 180 instead, so it stays beside the curve.
                ph.series.push_back(line("", {c.w, c.w}, {base, p}, seriesColor(2), 3));
                ph.markers.push_back(marker(c.w, p, MarkerShape::dot, seriesColor(2), "phase margin",
                                      "PM " + fixed(c.phaseMarginDeg, 1, "\xC2\xB0"), 5));
                ph.guides.push_back(guide(false, base, kGrey, Dash::dotted, ""));
            }
        }
        for (const auto& c : d.margins->phaseCrossings) {
            const double m = interpolateLogX(d.w, d.db, c.w);
            mag.guides.push_back(guide(true, c.w, seriesColor(3), Dash::dashed, ""));
            ph.guides.push_back(guide(true, c.w, seriesColor(3), Dash::dashed, ""));
            if (std::isfinite(m)) {
                // The bar runs from the curve by the margin: at m = -12 dB a margin of 12 dB takes
                // it up to the 0 dB guide.
                mag.series.push_back(line("", {c.w, c.w}, {m, m + c.gainMarginDb}, seriesColor(3), 3));
                mag.markers.push_back(marker(c.w, m, MarkerShape::dot, seriesColor(3), "gain margin",
                                       "GM " + fixed(c.gainMarginDb, 1, " dB"), 5));
            }
        }
    }
    f.panels = {mag, ph};
    return f;
}

}  // namespace koru::plot
