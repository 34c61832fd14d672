/*
 * Builds two panels over one frequency axis: the response in dB, and below it the same bands minus
 * the nominal curve. The Monte Carlo lines and the grey breakdown band go into the lower panel
 * only, and only when their data are there. The vertical range of the lower panel is worked out
 * last, from the deviations themselves, so that a very deep worst case cannot flatten the other
 * curves.
 */
#include "plot/tolerance_figure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace koru::plot {

namespace {

// The result is as long as `a`; where `b` is shorter the entries stay not-a-number instead of
// being read past its end.
std::vector<double> minus(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> d(a.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) d[i] = a[i] - b[i];
    return d;
}

}  // namespace

Figure toleranceFigure(const ToleranceBandData& d) {
    Figure f;
    f.title = d.title;
    f.sharedX = true;
    // Top: |H| with the bands; bottom: the same bands as the deviation from
    // the nominal curve, where they are visible at every frequency.
    Panel top, dev;
    top.x = axis(d.frequencyLabel, Scale::log);
    top.y = axis("|H| (dB)");
    dev.x = top.x;
    dev.y = axis("deviation from nominal (dB)");
    dev.y.include = 0;
    top.heightWeight = 0.8;
    const Color worst{1.0, 0.78, 0.5}, rss{0.55, 0.70, 0.95};
    const Color mc = seriesColor(2);
    top.bands.push_back(band("", d.w, d.worstLowDb, d.worstHighDb, worst, 0.8));
    top.bands.push_back(band("", d.w, d.rssLowDb, d.rssHighDb, rss, 0.8));
    top.series.push_back(line("nominal", d.w, d.db, kBlack, 2.2));
    dev.bands.push_back(band("worst case (first order)", d.w, minus(d.worstLowDb, d.db), minus(d.worstHighDb, d.db), worst, 0.8));
    dev.bands.push_back(band("RSS (first order)", d.w, minus(d.rssLowDb, d.db), minus(d.rssHighDb, d.db), rss, 0.8));
    // The 1 % list stands for both percentiles and the minimum list for both envelope lines, so
    // each pair must be filled together.
    if (!d.mcP1Db.empty()) {
        dev.series.push_back(line("Monte Carlo 1 % / 99 %", d.w, minus(d.mcP1Db, d.db), mc, 1.8, Dash::dashed));
        dev.series.push_back(line("", d.w, minus(d.mcP99Db, d.db), mc, 1.8, Dash::dashed));
        if (!d.mcMinDb.empty()) {
            dev.series.push_back(line("Monte Carlo envelope", d.w, minus(d.mcMinDb, d.db), mc, 1.2, Dash::dotted));
            dev.series.push_back(line("", d.w, minus(d.mcMaxDb, d.db), mc, 1.2, Dash::dotted));
        }
    }
    dev.guides.push_back(guide(false, 0, kBlack, Dash::solid));
    // Where the linear estimate breaks down: a grey band over the panel.
    if (std::find(d.linearBreaksDown.begin(), d.linearBreaksDown.end(), true) != d.linearBreaksDown.end()) {
        Band flag = band("linear estimate breaks down", d.w, {}, {}, {0.3, 0.3, 0.3}, 0.18);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Pushes one entry per frequency, keeping low and high as long as d.w. A flagged frequency
        // spans minus to plus infinity, the others hold not-a-number, and missing flags count as
        // unset.
        for (size_t i = 0; i < d.w.size(); ++i) {
            const bool on = i < d.linearBreaksDown.size() && d.linearBreaksDown[i];
            flag.low.push_back(on ? -inf : nan);
            flag.high.push_back(on ? inf : nan);
        }
        dev.bands.push_back(flag);
    }
    std::string note = d.tolerances;
    if (d.mcSamples > 0)
        note += (note.empty() ? "" : ";  ") + std::string("Monte Carlo: ") + std::to_string(d.mcSamples) + " samples";
    top.note = note;
    // The worst-case band may fall to minus infinity (100 % or more): the
    // deviation axis follows the other curves and at most twice their span.
    double lo = 0, hi = 0;
    // lo and hi start at 0, so they always enclose the nominal line. worstLowDb is left out
    // because its depth is limited separately below.
    for (size_t i = 0; i < d.w.size(); ++i)
        for (const auto* v : {&d.rssLowDb, &d.rssHighDb, &d.worstHighDb, &d.mcP1Db, &d.mcP99Db, &d.mcMinDb, &d.mcMaxDb})
            if (i < v->size() && i < d.db.size() && std::isfinite((*v)[i] - d.db[i]))
                lo = std::min(lo, (*v)[i] - d.db[i]), hi = std::max(hi, (*v)[i] - d.db[i]);
    double worstLo = 0;
    for (size_t i = 0; i < d.worstLowDb.size() && i < d.db.size(); ++i)
        if (std::isfinite(d.worstLowDb[i] - d.db[i])) worstLo = std::min(worstLo, d.worstLowDb[i] - d.db[i]);
    // With the other curves between -2 and 3, the floor is -2 - 5 = -7: a worst case of -20 is cut
    // at -7, one of -4 gives -4.
    lo = std::max(worstLo, lo - (hi - lo));
    // The margin is 4 % of the span at each end, so -7 to 3 becomes -7.4 to 3.4. With no span at
    // all, the limits stay as axis() left them.
    if (hi > lo) {
        dev.y.min = lo - 0.04 * (hi - lo);
        dev.y.max = hi + 0.04 * (hi - lo);
    }
    f.panels = {top, dev};
    f.footnote = d.distribution;
    return f;
}

}  // namespace koru::plot
