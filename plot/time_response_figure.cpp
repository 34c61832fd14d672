/*
 * Assembles a one-panel plot of y(t) from the samples and whichever response measures are present.
 * Each optional is tested for presence, not value, so a final value of 0 still gets its guide.
 */
#include "plot/time_response_figure.h"
#include "plot/number_text.h"

namespace koru::plot {

Figure timeResponseFigure(const TimeResponseData& d) {
    Figure f;
    f.title = d.title;
    Panel p;
    p.x = axis(d.timeLabel);
    p.y = axis(d.yLabel);
    p.y.include = 0;
    // Takes the first and last samples as the range, which relies on t ascending; with no samples
    // the limits are left alone.
    if (!d.t.empty()) p.x.min = d.t.front(), p.x.max = d.t.back();
    p.guides.push_back(guide(false, 0, {0.55, 0.55, 0.55}, Dash::solid));
    if (d.final) {
        p.guides.push_back(guide(false, *d.final, kGrey, Dash::dashed, "final " + shortNumber(*d.final)));
        if (d.settleBand) {
            p.guides.push_back(guide(false, *d.final + *d.settleBand, kGrey, Dash::dotted));
            p.guides.push_back(guide(false, *d.final - *d.settleBand, kGrey, Dash::dotted));
        }
    }
    p.series.push_back(line("", d.t, d.y, seriesColor(0)));
    if (d.peakTime && d.peak) {
        std::string note = "peak " + shortNumber(*d.peak);
        if (d.overshootPct) note += " (" + shortNumber(*d.overshootPct) + " %)";
        p.markers.push_back(marker(*d.peakTime, *d.peak, MarkerShape::circle, kRed, "peak", note, 8));
    }
    // The heights come from the final value, not from the samples: a final value of 2 puts the
    // squares at 0.2 and 1.8.
    if (d.final && d.rise10Time && d.rise90Time) {
        p.markers.push_back(marker(*d.rise10Time, 0.1 * *d.final, MarkerShape::square, seriesColor(1), "10 %, 90 %"));
        p.markers.push_back(marker(*d.rise90Time, 0.9 * *d.final, MarkerShape::square, seriesColor(1), "10 %, 90 %"));
    }
    if (d.settlingTime) {
        p.guides.push_back(guide(true, *d.settlingTime, seriesColor(2), Dash::dashed,
                                 "settled " + shortNumber(*d.settlingTime)));
    }
    f.panels = {p};
    f.footnote = d.footnote;
    return f;
}

}  // namespace koru::plot
