// The pole-zero map of the roots command.
#include "plot/pole_zero_figure.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

// Draws the roots of the input function directly, the same lists runRoots gives to the sensitivity
// computation.
void plotRoots(const CommandContext& context) {
    plot::PoleZeroData d;
    d.title = plotTitle(context);
    d.unit = context.units.unit;
    const FrequencyUnits& u = context.units;
    for (const Root& z : context.input.function.zeros) d.zeros.emplace_back(u.shown(z.re), u.shown(z.im));
    for (const Root& p : context.input.function.poles) d.poles.emplace_back(u.shown(p.re), u.shown(p.im));
    // Any zoom text other than "dominant" selects the whole view; without the option the view
    // keeps the default of PoleZeroData.
    if (context.options.zoom) d.view = *context.options.zoom == "dominant" ? plot::PoleZeroView::dominant : plot::PoleZeroView::whole;
    writePlot(plot::poleZeroFigure(d), context);
}

}  // namespace koru::analyze
