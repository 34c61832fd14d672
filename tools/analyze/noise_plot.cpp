// The plot of the noise command: the output and input-referred densities
// and the --top N (default 6) contributions, log-log.
#include <cmath>
#include <limits>

#include "tools/analyze/element_choice.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

void plotNoise(const NoiseAnalysis& r, const CircuitModel& model, const CommandContext& context) {
    // An absent density is stored as NaN rather than dropped, so w, on and in keep one entry per
    // point and an index means the same frequency in all three.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    plot::Figure f;
    f.title = plotTitle(context) + ": noise";
    plot::Panel p;
    p.x = plot::axis(frequencyAxisLabel(context), plot::Scale::log);
    p.y = plot::axis("noise density (V/sqrt(Hz))", plot::Scale::log);
    std::vector<double> w, on, in;
    for (const NoisePoint& q : r.points) {
        w.push_back(context.units.shown(q.w));
        on.push_back(q.onoise.value_or(nan));
        in.push_back(q.inoise.value_or(nan));
    }
    p.series.push_back(plot::line("output", w, on, plot::kBlack, 2.5));
    p.series.push_back(plot::line("input-referred", w, in, plot::kGrey, 2, plot::Dash::dashed));
    const size_t top = static_cast<size_t>(context.options.top.value_or(6));
    // Contributions are taken in the order r holds them, so the first ones are drawn, not the
    // largest searched for here. With 3 contributions and the default of 6, the size test ends the
    // loop after 3.
    for (size_t k = 0; k < r.contributions.size() && k < top; ++k) {
        std::vector<double> d;
        // The stored density is a squared quantity: 4e-16 becomes 2e-8 on the V/sqrt(Hz) axis.
        // Zero has no place on a log axis and becomes NaN, which keeps d as long as the stored
        // density.
        for (double v : r.contributions[k].density) d.push_back(v > 0 ? std::sqrt(v) : nan);
        p.series.push_back(plot::line(elementName(model, r.contributions[k].element), w, d, plot::seriesColor(int(k)), 1.5));
    }
    f.panels = {p};
    char text[160];
    std::snprintf(text, sizeof text, "total output noise %.4g V rms over the band", r.totalOnoise);
    f.footnote = text;
    writePlot(f, context);
}

}  // namespace koru::analyze
