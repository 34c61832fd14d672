// The plot of the step and impulse commands.
#include <cstdio>

#include "plot/time_response_figure.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

// Only times are converted to the shown unit; y and the step values reach the figure as computed.
// An impulse, or a step that does not settle, gets the bare curve and a footnote, with every step
// marker left unset.
void plotTimeResponse(const TimeResponse& r, bool step, double settlePct, const CommandContext& context) {
    const FrequencyUnits& u = context.units;
    plot::TimeResponseData d;
    d.title = plotTitle(context) + (step ? ": step response" : ": impulse response");
    d.timeLabel = "t (" + u.delayUnit + ")";
    d.yLabel = step ? "y (step)" : "y (impulse)";
    for (const TimePoint& p : r.points) {
        d.t.push_back(u.shownDelay(p.t));
        d.y.push_back(p.y);
    }
    auto shown = [&](const std::optional<double>& t) {
        return t ? std::optional<double>(u.shownDelay(*t)) : std::nullopt;
    };
    if (step && r.settles) {
        const StepInfo& s = r.info;
        d.final = s.final;
        double largest = 0;
        for (double y : d.y) largest = std::max(largest, std::abs(y));
        // The band is a share of the final value, or of the largest |y| when the final value is
        // zero or missing, since a share of zero has no width. With 2 %, a final value of 5 gives
        // 0.1; a final value of 0 with a largest |y| of 0.5 gives 0.01.
        d.settleBand = settlePct / 100 * (s.final && *s.final != 0 ? std::abs(*s.final) : largest);
        d.peakTime = shown(s.peakTime);
        d.peak = s.peak;
        d.overshootPct = s.overshootPct;
        d.rise10Time = shown(s.riseStart);
        // StepInfo holds where the rise starts and how long it lasts, so the 90 % time is their
        // sum, converted after adding.
        if (s.riseStart && s.riseTime) d.rise90Time = u.shownDelay(*s.riseStart + *s.riseTime);
        d.settlingTime = shown(s.settlingTime);
        char text[160];
        std::snprintf(text, sizeof text, "exact from poles and residues; settling band %g %%", settlePct);
        d.footnote = text;
    } else {
        // Only the first note fits here.
        d.footnote = r.notes.empty() ? "exact from poles and residues" : r.notes.front();
    }
    writePlot(plot::timeResponseFigure(d), context);
}

}  // namespace koru::analyze
