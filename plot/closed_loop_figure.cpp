/*
 * Draws both closed-loop responses from ready-made samples, magnitudes above phases; nothing is
 * computed or unwrapped here. Each response keeps one colour in its curves and peak marker across
 * both panels, so only the magnitude curves carry legend labels.
 */
#include "plot/closed_loop_figure.h"
#include "plot/number_text.h"

namespace koru::plot {

Figure closedLoopFigure(const ClosedLoopData& d) {
    Figure f;
    f.title = d.title;
    f.sharedX = true;
    Panel gain;
    gain.x = axis(d.frequencyLabel, Scale::log);
    gain.y = axis("magnitude (dB)");
    gain.series.push_back(line("T = KP/(1 + KP)", d.w, d.tDb, seriesColor(0)));
    gain.series.push_back(line("S = 1/(1 + KP)", d.w, d.sDb, seriesColor(1)));
    gain.guides.push_back(guide(false, 0, kGrey, Dash::dotted));
    // A peak is marked only when both its frequency and its height are present; either one missing
    // leaves it out.
    if (d.mtW && d.mtDb)
        gain.markers.push_back(marker(*d.mtW, *d.mtDb, MarkerShape::circle, seriesColor(0), "", "Mt " + shortNumber(*d.mtDb) + " dB", 8));
    if (d.msW && d.msDb)
        gain.markers.push_back(marker(*d.msW, *d.msDb, MarkerShape::circle, seriesColor(1), "", "Ms " + shortNumber(*d.msDb) + " dB", 8));
    if (d.bandwidth) gain.guides.push_back(guide(true, *d.bandwidth, seriesColor(0), Dash::dashed, "bandwidth"));
    Panel phase;
    phase.x = gain.x;
    phase.y = axis("phase (deg)");
    // The tick step is fixed at 45 degrees, whatever range the phases cover.
    phase.y.step = 45;
    phase.series.push_back(line("", d.w, d.tPhaseDeg, seriesColor(0)));
    phase.series.push_back(line("", d.w, d.sPhaseDeg, seriesColor(1)));
    f.panels = {gain, phase};
    f.footnote = d.footnote;
    return f;
}

}  // namespace koru::plot
