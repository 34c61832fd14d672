// --plot: the ideal and the realized |H| against the mask, with the Monte
// Carlo band (1 % ... 99 %) or the worst-case band when there is one.
#include <algorithm>
#include <cmath>

#include "plot/figure.h"
#include "plot/plot_file.h"
#include "tools/design/design_run.h"

namespace koru::design {

namespace {

// The mask's limits as lines over its bands: -ripple over the passband,
// -attenuation over the stopband.
void maskLines(plot::Panel& panel, const FilterMask& mask, double fromHz, double toHz) {
    // The limits are drawn at the grid's frequencies within the plotted range, so the lines end
    // where the curves' range ends.
    const MaskGrid grid = maskGrid(mask, fromHz, toHz);
    auto segments = [&](const std::vector<double>& hz, double level, const std::string& label) {
        plot::Series s = plot::line(label, {}, {}, plot::kRed, 1.5, plot::Dash::dashed);
        for (size_t i = 0; i < hz.size(); ++i) {
            // A gap between two bands breaks the line.
            if (i > 0 && hz[i] < hz[i - 1]) {
                s.x.push_back(hz[i]);
                s.y.push_back(std::nan(""));
            }
            s.x.push_back(hz[i]);
            s.y.push_back(level);
        }
        // A mask without this band adds no series at all.
        if (!s.x.empty()) panel.series.push_back(s);
    };
    segments(grid.passHz, -mask.rippleDb, "mask");
    // The stopband line has an empty label, so "mask" names the pair once.
    segments(grid.stopHz, -mask.attenuationDb, "");
}

}  // namespace

// Fills one panel from the back to the front: the tolerance band, the ideal curve, the realized
// curve and the mask limits. Nothing reaches the disk before the figure is complete.
void writeDesignPlot(const DesignResult& r, const std::string& path) {
    const DesignCheck& c = r.check;
    plot::Figure figure;
    figure.title = r.title;
    plot::Panel panel;
    panel.x = plot::axis("f (Hz)", plot::Scale::log);
    panel.y = plot::axis("|H| (dB)");
    // The axis reaches 40 dB below the stopband limit: an attenuation of 50 dB gives a floor of
    // -90 dB. Without a stopband the floor is -100 dB.
    const double floorDb = r.approximation.mask.stopHz.empty() ? -100 : -r.approximation.mask.attenuationDb - 40;
    panel.y.min = floorDb;
    panel.y.max = 5;
    // Works on a copy, so the check's own numbers stay as they are. With a floor of -90 a value of
    // -130 becomes -90; infinite and NaN values pass through unchanged.
    auto clip = [&](std::vector<double> v) {
        for (double& x : v)
            if (std::isfinite(x)) x = std::max(x, floorDb);
        return v;
    };
    // Monte Carlo data take precedence over the worst case, so one band at most is drawn. The
    // label reads c.yield, which must be set whenever these curves are.
    if (!c.monteCarloLowDb.empty()) {
        plot::Band b;
        b.label = "Monte Carlo 1 % ... 99 % (" + std::to_string(c.yield->samples) + " circuits)";
        b.x = c.hz;
        b.low = clip(c.monteCarloLowDb);
        b.high = clip(c.monteCarloHighDb);
        b.color = plot::seriesColor(0);
        panel.bands.push_back(b);
    } else if (!c.worstLowDb.empty()) {
        plot::Band b;
        b.label = "worst case";
        b.x = c.hz;
        b.low = clip(c.worstLowDb);
        b.high = clip(c.worstHighDb);
        b.color = plot::seriesColor(0);
        panel.bands.push_back(b);
    }
    // The ideal curve is solid when it stands alone and dotted when a realized curve is drawn
    // beside it.
    panel.series.push_back(plot::line("ideal", c.hz, clip(c.idealDb), plot::kBlack, 1.5,
                                      r.realization ? plot::Dash::dotted : plot::Dash::solid));
    if (r.realization)
        panel.series.push_back(plot::line(std::string(topologyInfo(r.realization->topology).name) + ", chosen values",
                                          c.hz, clip(c.realizedDb), plot::seriesColor(0), 2));
    maskLines(panel, r.approximation.mask, r.fromHz, r.toHz);
    figure.panels.push_back(panel);
    if (c.yield)
        figure.footnote = "yield " + std::to_string(c.yield->passed) + " of " + std::to_string(c.yield->samples) +
                          ", seed " + std::to_string(c.yield->seed);
    std::string error;
    // The writer reports failure by its return value; it is turned into an exception here with the
    // writer's own message.
    if (!plot::writeFigure(figure, path, &error)) throw FatalError(error);
}

}  // namespace koru::design
