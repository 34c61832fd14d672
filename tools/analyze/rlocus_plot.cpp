// The plot of the rlocus command.
#include "plot/root_locus_figure.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

// Copies the locus into plot data. Roots, crossing frequencies, asymptote centre and extent all go
// through `u.shown`, so they share the unit on the axes; gains and angles are passed unchanged.
void plotRootLocus(const RootLocus& locus, const CommandContext& context) {
    const FrequencyUnits& u = context.units;
    const NetworkFunction& fn = context.input.function;
    plot::RootLocusData d;
    // The sign in the title comes from the same option that runRootLocus gives to the computation,
    // so the two agree.
    d.title = plotTitle(context) + (context.options.negative ? ": root locus, K < 0" : ": root locus, K > 0");
    d.unit = u.unit;
    for (const auto& branch : locus.branches) {
        std::vector<std::complex<double>> b;
        for (const LocusPoint& p : branch) b.emplace_back(u.shown(p.re), u.shown(p.im));
        d.branches.push_back(std::move(b));
    }
    for (const Root& z : fn.zeros) d.zeros.emplace_back(u.shown(z.re), u.shown(z.im));
    for (const Root& p : fn.poles) d.poles.emplace_back(u.shown(p.re), u.shown(p.im));
    for (const AxisCrossingGain& c : locus.axisCrossings) d.crossings.push_back({u.shown(c.w), c.k});
    for (const BreakawayPoint& b : locus.breakaway) d.breakaway.push_back(u.shown(b.re));
    d.asymptoteCenter = u.shown(locus.asymptoteCenter);
    // The centre is set even without asymptotes; an empty angle list is what tells that there are
    // none.
    d.asymptoteAnglesDeg = locus.asymptoteAnglesDeg;
    d.extent = u.shown(locus.extent);
    d.footnote = "roots of D + K N; arrows point to increasing |K|";
    writePlot(plot::rootLocusFigure(d), context);
}

}  // namespace koru::analyze
