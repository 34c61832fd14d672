// The Bode and Nyquist plots of the response command.
#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <limits>

#include "analysis/frequency_points.h"
#include "analysis/loop_crossings.h"
#include "analysis/loop_margins.h"
#include "plot/bode_figure.h"
#include "plot/nyquist_figure.h"
#include "tools/analyze/overlay_file.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

void plotResponse(const FrequencyResponse& response, const CommandContext& context) {
    plot::BodeData d;
    d.title = plotTitle(context);
    d.frequencyLabel = frequencyAxisLabel(context);
    d.frequencyScale = context.linearSweep ? plot::Scale::linear : plot::Scale::log;
    // Beside overlays named after their files, the response is named after
    // its input: the folder or netlist's name, or the typed function.
    if (context.options.transferFunction) {
        d.label = *context.options.transferFunction;
    } else {
        // Made absolute first so that "." still has a name: in /work/amp it normalizes to
        // /work/amp/, which has no filename, so the parent path /work/amp gives "amp". A netlist
        // amp.net gives "amp" as well.
        const std::filesystem::path input = std::filesystem::absolute(context.input.label).lexically_normal();
        d.label = (input.has_filename() ? input : input.parent_path()).stem().string();
    }
    for (const std::string& file : context.options.overlays)
        d.overlays.push_back(readResponseOverlay(file, context.units.unit));
    // Missing values go in as NaN, so the three lists stay equally long and the frequency of a gap
    // is kept.
    for (const ResponsePoint& p : response.points) {
        d.w.push_back(context.units.shown(p.w));
        d.db.push_back(p.db.value_or(kNan));
        d.phaseDeg.push_back(p.phaseDeg.value_or(kNan));
    }
    if (context.options.margins) {
        const NetworkFunction& fn = context.input.function;
        const ClassicMargins m = classicMargins(fn.numerator, fn.denominator);
        plot::BodeMargins marks;
        // A gain margin is read where the phase crosses and a phase margin where the gain crosses,
        // hence the names of the two lists. Margins at zero or infinite frequency have no place on
        // a log axis and are left out.
        for (const GainMargin& g : m.gain)
            if (std::isfinite(g.w) && g.w > 0) marks.phaseCrossings.push_back({context.units.shown(g.w), g.marginDb});
        for (const PhaseMargin& p : m.phase)
            if (std::isfinite(p.w) && p.w > 0) marks.gainCrossings.push_back({context.units.shown(p.w), p.marginDeg});
        d.margins = marks;
    }
    writePlot(plot::bodeFigure(d), context);
}

void plotNyquist(const std::vector<double>& markedRe, const CommandContext& context) {
    const NetworkFunction& fn = context.input.function;
    // These starting values let the first accepted frequency set both ends. Roots at the origin
    // and infinite crossings are skipped, since they would stretch the range to 0 or infinity.
    double lo = INFINITY, hi = 0;
    auto consider = [&](double w) {
        if (std::isfinite(w) && w > 0) lo = std::min(lo, w), hi = std::max(hi, w);
    };
    const LoopCrossings crossings = findLoopCrossings(fn.numerator, fn.denominator);
    for (const auto& c : crossings.unitCircle) consider(c.w);
    for (const auto& c : crossings.realAxis) consider(c.w);
    for (const Root& r : fn.zeros) consider(std::hypot(r.re, r.im));
    for (const Root& r : fn.poles) consider(std::hypot(r.re, r.im));
    // hi is still 0 when nothing qualified, as for a constant function; the sweep then runs from
    // 0.01 to 100. With lo = 2 and hi = 50 it runs from 0.02 to 5000.
    if (!(hi > 0)) lo = hi = 1;
    const std::vector<double> w = sweepFrequencies({lo / 100, hi * 100, 4001, false});
    const FrequencyResponse response = computeFrequencyResponse(fn.numerator, fn.denominator, w, {fn.zeros, fn.poles});
    plot::NyquistData d;
    d.title = plotTitle(context);
    for (const ResponsePoint& p : response.points) {
        d.w.push_back(context.units.shown(p.w));
        // Polar to rectangular: magnitude 2 at -90 degrees becomes (0, -2). A zero magnitude needs
        // no phase and is drawn at the origin; a point lacking either value otherwise becomes NaN,
        // so re and im stay in step with w.
        if (p.magnitude && p.phaseDeg) {
            const double a = *p.phaseDeg * M_PI / 180;
            d.re.push_back(*p.magnitude * std::cos(a));
            d.im.push_back(*p.magnitude * std::sin(a));
        } else if (p.magnitude && *p.magnitude == 0) {
            d.re.push_back(0);
            d.im.push_back(0);
        } else {
            d.re.push_back(kNan);
            d.im.push_back(kNan);
        }
    }
    for (double re : markedRe)
        if (std::isfinite(re)) d.markedRe.push_back(re);
    d.k = context.options.k;
    d.logRadius = context.options.logRadius;
    // The curve starts at w = 0 where P(0) is finite; poles at the origin
    // close it by the arc at infinity instead.
    for (const Root& r : fn.poles) d.originPoles += r.re == 0 && r.im == 0;
    // The sweep begins above 0, so P(0) takes an evaluation of its own. The pole count before it
    // compares with exactly 0, so a pole at 1e-12 is not counted as one at the origin. atZero is
    // left unset when such poles exist or when P(0) has no magnitude.
    const FrequencyResponse zero = computeFrequencyResponse(fn.numerator, fn.denominator, {0.0}, {fn.zeros, fn.poles});
    if (d.originPoles == 0 && !zero.points.empty() && zero.points[0].magnitude && zero.points[0].phaseDeg) {
        const double a = *zero.points[0].phaseDeg * M_PI / 180;
        d.atZero = std::polar(*zero.points[0].magnitude, a);
    } else if (d.originPoles == 0 && !zero.points.empty() && zero.points[0].magnitude && *zero.points[0].magnitude == 0) {
        d.atZero = std::complex<double>(0, 0);
    }
    // Every zoom value other than "critical" selects the whole view; without the option, view
    // keeps the default of NyquistData.
    if (context.options.zoom) d.view = *context.options.zoom == "critical" ? plot::NyquistView::critical : plot::NyquistView::whole;
    writePlot(plot::nyquistFigure(d), context);
}

}  // namespace koru::analyze
