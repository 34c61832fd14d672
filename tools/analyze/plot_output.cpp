/*
 * Gives a command's figure its last changes and writes it, and supplies the title and frequency
 * label that the plots share. The axis limits are set on a copy, so the caller's figure stays as
 * it was, and an unusable limit throws before the file is written. writePlot reads the plot option
 * without testing it, so call it only when that option is set.
 */
#include "tools/analyze/plot_output.h"

#include "plot/plot_file.h"

namespace koru::analyze {

void writePlot(const plot::Figure& figure, const CommandContext& context) {
    const AnalyzeOptions& o = context.options;
    plot::Figure f = figure;
    // --xlim on every panel (the shared axis of stacked panels with them),
    // --ylim on the first and second panel.
    if (o.xlim)
        for (plot::Panel& p : f.panels) {
            // Written as a negation so that NaN is refused along with zero and negative values.
            if (p.x.scale == plot::Scale::log && !(o.xlim->first > 0)) {
                throw UsageError("--xlim: the plot's x axis is logarithmic and needs a LOW above 0");
            }
            p.x.min = o.xlim->first;
            p.x.max = o.xlim->second;
        }
    // Range i belongs to panel i, so a second range for a figure of one panel is an error, not
    // ignored.
    for (size_t i = 0; i < o.ylim.size(); ++i) {
        if (i >= f.panels.size()) {
            throw UsageError("--ylim: the plot has " + std::to_string(f.panels.size()) + " panel" +
                             (f.panels.size() == 1 ? "" : "s"));
        }
        plot::Panel& p = f.panels[i];
        if (p.y.scale == plot::Scale::log && !(o.ylim[i].first > 0)) {
            throw UsageError("--ylim: the plot's y axis is logarithmic and needs a LOW above 0");
        }
        p.y.min = o.ylim[i].first;
        p.y.max = o.ylim[i].second;
        p.y.include.reset();
    }
    std::string error;
    if (!plot::writeFigure(f, *o.plot, &error, o.plotWidth, o.plotHeight)) throw FatalError(error);
}

std::string plotTitle(const CommandContext& context) {
    // A title made only of spaces is trimmed to nothing and so falls back to the input's label.
    std::string title = context.input.function.title;
    while (!title.empty() && title.back() == ' ') title.pop_back();
    while (!title.empty() && title.front() == ' ') title.erase(0, 1);
    return title.empty() ? context.input.label : title;
}

std::string frequencyAxisLabel(const CommandContext& context) {
    return (context.units.hertz ? "f (" : "w (") + context.units.unit + ")";
}

}  // namespace koru::analyze
