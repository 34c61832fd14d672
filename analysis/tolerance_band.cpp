/*
 * Combines relative sensitivities and tolerances into first-order spreads and expresses them as
 * limits in dB. toleranceBands walks the frequencies, gathers one sensitivity per element, and
 * passes them to relativeSpread; dbBand then converts the worst-case and root-sum-square results.
 * A frequency with missing data gets a note and no band.
 */
#include "analysis/tolerance_band.h"

#include <cmath>
#include <limits>

namespace koru {

const char* distributionName(ToleranceDistribution d) { return d == ToleranceDistribution::normal ? "normal" : "uniform"; }

double elementSigma(double tolerance, ToleranceDistribution d) {
    // A normal tolerance is read as three sigma, a uniform one as the half width of the interval:
    // 0.03 gives 0.01 or about 0.0173.
    return d == ToleranceDistribution::normal ? tolerance / 3 : tolerance / std::sqrt(3.0);
}

RelativeSpread relativeSpread(std::span<const double> s, std::span<const double> t, ToleranceDistribution d) {
    RelativeSpread r;
    double rss2 = 0, sigma2 = 0;
    for (size_t i = 0; i < s.size() && i < t.size(); ++i) {
        // The skip is required, not just quicker: toleranceBands passes NaN for a missing
        // sensitivity of an exact element, and NaN times 0 would spoil every sum.
        if (t[i] == 0) continue;
        const double a = s[i] * t[i], b = s[i] * elementSigma(t[i], d);
        // For s = 1, -0.5 and t = 0.01, 0.02 the products are 0.01 and -0.01, so worst is 0.02 and
        // rss about 0.0141.
        r.worst += std::fabs(a);
        rss2 += a * a;
        sigma2 += b * b;
    }
    r.rss = std::sqrt(rss2);
    r.sigma = std::sqrt(sigma2);
    return r;
}

DbBand dbBand(double db, double relative) {
    DbBand b;
    if (!std::isfinite(db) || !std::isfinite(relative)) return b;
    b.high = db + 20 * std::log10(1 + relative);
    // The band is not symmetric in dB: 0.1 gives about +0.83 and -0.92. From 1 upwards the
    // logarithm has no finite value, so low stays unset.
    if (relative < 1) b.low = db + 20 * std::log10(1 - relative);
    return b;
}

std::vector<ToleranceBandPoint> toleranceBands(const std::vector<double>& w,
                                               const std::vector<std::optional<double>>& db,
                                               const std::vector<std::vector<std::optional<double>>>& sensitivities,
                                               const std::vector<double>& tolerances, ToleranceDistribution d) {
    std::vector<ToleranceBandPoint> points(w.size());
    // Shared by all frequencies; each entry is rewritten below before relativeSpread reads it.
    std::vector<double> s(tolerances.size());
    for (size_t k = 0; k < w.size(); ++k) {
        ToleranceBandPoint& p = points[k];
        p.w = w[k];
        p.db = k < db.size() ? db[k] : std::nullopt;
        if (!p.db) {
            p.note = "no response here";
            continue;
        }
        bool complete = true;
        for (size_t i = 0; i < tolerances.size(); ++i) {
            const std::optional<double> v =
                i < sensitivities.size() && k < sensitivities[i].size() ? sensitivities[i][k] : std::nullopt;
            // Only elements with a tolerance can make the point incomplete.
            if (tolerances[i] != 0 && !(v && std::isfinite(*v))) complete = false;
            s[i] = v ? *v : std::numeric_limits<double>::quiet_NaN();
        }
        if (!complete) {
            p.note = "a sensitivity does not exist here";
            continue;
        }
        p.spread = relativeSpread(s, tolerances, d);
        const DbBand worst = dbBand(*p.db, p.spread.worst), rss = dbBand(*p.db, p.spread.rss);
        p.worstLowDb = worst.low;
        p.worstHighDb = worst.high;
        p.rssLowDb = rss.low;
        p.rssHighDb = rss.high;
        // The rss band may still have a lower limit here: with worst 1.2 and rss 0.9 it lies 20 dB
        // down.
        if (!worst.low) p.note = "the worst-case band reaches 100 %: |H| may fall to 0 to first order";
    }
    return points;
}

}  // namespace koru
