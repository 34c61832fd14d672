// The sensitivity plot of the sensitivity command.
#include <limits>

#include "plot/sensitivity_figure.h"
#include "tools/analyze/element_choice.h"
#include "tools/analyze/overlay_file.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

// Hands over the curves of all swept elements in the sweep's order, with the wanted number beside
// them in `top`.
void plotSensitivity(const SensitivitySweep& sweep, const CircuitModel& model, const CommandContext& context) {
    plot::SensitivityPlotData d;
    d.title = plotTitle(context);
    d.frequencyLabel = frequencyAxisLabel(context);
    for (double w : sweep.frequencies) d.w.push_back(context.units.shown(w));
    for (const ElementSensitivity& es : sweep.elements) {
        plot::SensitivityCurve c;
        c.element = elementName(model, es.element);
        // A missing value becomes NaN rather than being dropped, since each curve is matched to
        // `d.w` by index and a gap would shift the later values.
        for (const auto& v : es.values) c.values.push_back(v.value_or(std::numeric_limits<double>::quiet_NaN()));
        d.curves.push_back(std::move(c));
    }
    // Without the option, `top` is 6.
    d.top = context.options.top.value_or(6);
    for (const std::string& file : context.options.overlays)
        d.overlays.push_back(readSensitivityOverlay(file, context.units.unit));
    writePlot(plot::sensitivityFigure(d), context);
}

}  // namespace koru::analyze
