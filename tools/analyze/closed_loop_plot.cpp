// The plots of the closed-loop and nichols commands.
#include <cmath>
#include <cstdio>
#include <limits>

#include "plot/closed_loop_figure.h"
#include "plot/nichols_figure.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

// Stands in for a missing decibel or phase value, so every vector of a figure keeps one entry per
// point and index i means the same frequency in all of them.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

void plotClosedLoop(const ClosedLoop& c, const CommandContext& context) {
    const FrequencyUnits& u = context.units;
    plot::ClosedLoopData d;
    char title[64];
    std::snprintf(title, sizeof title, ": closed loop, K = %g", c.k);
    d.title = plotTitle(context) + title;
    d.frequencyLabel = frequencyAxisLabel(context);
    // The loop runs over the points of T and uses the same index for S, so both lists must have
    // the same length and frequency order.
    for (size_t i = 0; i < c.t.points.size(); ++i) {
        d.w.push_back(u.shown(c.t.points[i].w));
        d.tDb.push_back(c.t.points[i].db.value_or(kNan));
        d.tPhaseDeg.push_back(c.t.points[i].phaseDeg.value_or(kNan));
        d.sDb.push_back(c.s.points[i].db.value_or(kNan));
        d.sPhaseDeg.push_back(c.s.points[i].phaseDeg.value_or(kNan));
    }
    // A peak of 2 becomes about 6.02 dB; a zero, negative or infinite one has no decibels.
    auto db = [](double v) { return v > 0 && std::isfinite(v) ? std::optional<double>(20 * std::log10(v)) : std::nullopt; };
    // The comma puts both assignments under the one condition. A peak at w = 0, or one only
    // approached towards infinity (no w), sets neither field.
    if (c.mt.w && *c.mt.w > 0) d.mtW = u.shown(*c.mt.w), d.mtDb = db(c.mt.value);
    if (c.ms.w && *c.ms.w > 0) d.msW = u.shown(*c.ms.w), d.msDb = db(c.ms.value);
    if (c.bandwidth) d.bandwidth = u.shown(*c.bandwidth);
    d.footnote = c.stable ? "closed loop stable" : "closed loop NOT stable";
    writePlot(plot::closedLoopFigure(d), context);
}

void plotNichols(const FrequencyResponse& r, const CommandContext& context) {
    plot::NicholsData d;
    d.title = plotTitle(context) + ": Nichols chart";
    for (const ResponsePoint& p : r.points) {
        d.phaseDeg.push_back(p.phaseDeg.value_or(kNan));
        d.db.push_back(p.db.value_or(kNan));
    }
    writePlot(plot::nicholsFigure(d), context);
}

}  // namespace koru::analyze
