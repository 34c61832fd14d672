// Independent checks of crossing lists and criterion intervals: verdicts
// against the exact Routh-Hurwitz test of the closed loop at points inside
// every interval, and crossings against a dense scan of P(jw) in double
// precision.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/loop_crossings.h"
#include "analysis/nyquist_intervals.h"
#include "support/routh_hurwitz.h"

namespace koru::test {

using Poly = std::vector<double>;

inline Poly times(const Poly& a, const Poly& b) {
    Poly out(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
    return out;
}

inline Poly scaled(const Poly& a, double k) {
    Poly out = a;
    for (double& c : out) c *= k;
    return out;
}

inline std::string describe(const LoopCriterion& c) {
    std::ostringstream out;
    out.precision(10);
    out << "open-loop RHP poles " << c.openLoopRhpPoles << "\n";
    for (const auto& r : c.intervals)
        out << "  " << r.invKFrom << " .. " << r.invKTo << (r.stable ? " YES" : " NO") << " Z="
            << r.closedLoopRhpPoles << " N=" << r.encirclements << (r.marginal ? " marginal" : "") << "\n";
    return out.str();
}

inline std::string describe(const LoopCrossings& x) {
    std::ostringstream out;
    out.precision(12);
    for (const auto& u : x.unitCircle) out << "  unit w=" << u.w << " phase=" << u.phaseDeg << "\n";
    for (const auto& r : x.realAxis) out << "  axis w=" << r.w << " value=" << r.value << "\n";
    return out.str();
}

// Points strictly inside an interval of 1/K, away from its ends.
inline std::vector<double> samplesInside(const CriterionInterval& r) {
    const double u = r.invKFrom;
    const double l = r.invKTo;
    if (std::isinf(u) && std::isinf(l)) return {3.0, 0.7, -0.7, -3.0};
    if (std::isinf(u)) return {l + 1 + 2 * std::fabs(l), l + 0.05 * (1 + std::fabs(l)) , l * 1.5 + 1e3};
    if (std::isinf(l)) return {u - 1 - 2 * std::fabs(u), u - 0.05 * (1 + std::fabs(u)), u * 1.5 - 1e3};
    return {(u + l) / 2, u - 0.1 * (u - l), l + 0.1 * (u - l)};
}

// Every interval's verdict and closed-loop RHP count against the exact
// Routh-Hurwitz test; the intervals run from +oo down to -oo without gaps.
inline void expectVerdictsMatchRouth(const Poly& num, const Poly& den, const LoopCriterion& c) {
    ASSERT_FALSE(c.intervals.empty());
    EXPECT_TRUE(std::isinf(c.intervals.front().invKFrom) && c.intervals.front().invKFrom > 0);
    EXPECT_TRUE(std::isinf(c.intervals.back().invKTo) && c.intervals.back().invKTo < 0);
    for (size_t i = 0; i < c.intervals.size(); ++i) {
        const CriterionInterval& r = c.intervals[i];
        if (i > 0) {
            EXPECT_EQ(r.invKFrom, c.intervals[i - 1].invKTo);
        }
        EXPECT_GT(r.invKFrom, r.invKTo) << "an interval of no width\n" << describe(c);
        for (double q : samplesInside(r)) {
            if (q == 0 || !(q < r.invKFrom && q > r.invKTo)) continue;
            const RouthResult exact = closedLoopRouth(num, den, q);
            EXPECT_EQ(r.stable, exact.stable) << "1/K = " << q << "\n" << describe(c);
            if (exact.regular && !r.marginal) {
                EXPECT_EQ(r.closedLoopRhpPoles, exact.rhpRoots) << "1/K = " << q << "\n" << describe(c);
            }
        }
    }
}

inline std::complex<double> loopValue(const Poly& num, const Poly& den, double w) {
    // Horner at s = jw in plain doubles (quick in unoptimized sanitizer builds).
    auto atAxis = [w](const Poly& p, double& re, double& im) {
        re = 0;
        im = 0;
        for (size_t k = p.size(); k-- > 0;) {
            const double r = -im * w + p[k];
            im = re * w;
            re = r;
        }
    };
    double nr, ni, dr, di;
    atAxis(num, nr, ni);
    atAxis(den, dr, di);
    return std::complex<double>(nr, ni) / std::complex<double>(dr, di);
}

// Every sign change of Im P and of |P| - 1 seen by a dense scan between two
// scan points whose values are clear of rounding has a listed crossing (or
// a pole on the axis) between them; every listed crossing lies on the axis
// or on the circle.
inline void expectCrossingsMatchScan(const Poly& num, const Poly& den, const LoopCrossings& x,
                                     double lower, double upper, int points) {
    const double ratio = std::pow(upper / lower, 1.0 / (points - 1));
    auto between = [](double w, double a, double b) { return w >= a * (1 - 1e-12) && w <= b * (1 + 1e-12); };
    // Per scan point: the sign of Im P and of |P| - 1, 0 where the value is
    // within 1E-9 (relative) of the axis or the circle, or P has no value.
    struct Signs {
        int im = 0, unit = 0;
    };
    auto signsAt = [&](double w) {
        double nr = 0, ni = 0, dr = 0, di = 0;
        for (size_t k = num.size(); k-- > 0;) {
            const double r = -ni * w + num[k];
            ni = nr * w;
            nr = r;
        }
        for (size_t k = den.size(); k-- > 0;) {
            const double r = -di * w + den[k];
            di = dr * w;
            dr = r;
        }
        const double n = std::sqrt(nr * nr + ni * ni);
        const double d = std::sqrt(dr * dr + di * di);
        Signs s;
        if (!(d > 0) || !std::isfinite(n) || !std::isfinite(d)) return s;
        const double im = ni * dr - nr * di;
        const double clear = 1e-9;
        if (std::fabs(im) > clear * n * d) s.im = im > 0 ? 1 : -1;
        if (std::fabs(n - d) > clear * d) s.unit = n > d ? 1 : -1;
        return s;
    };
    double wPrev = lower;
    Signs prev = signsAt(wPrev);
    for (int i = 1; i < points; ++i) {
        const double w = i + 1 == points ? upper : wPrev * ratio;
        const Signs cur = signsAt(w);
        if (!x.realAxisEverywhere && cur.im != 0 && prev.im != 0 && cur.im != prev.im) {
            bool listed = false;
            for (const auto& r : x.realAxis) listed = listed || between(r.w, wPrev, w);
            EXPECT_TRUE(listed) << "axis crossing between " << wPrev << " and " << w << "\n" << describe(x);
        }
        if (!x.unitCircleEverywhere && cur.unit != 0 && prev.unit != 0 && cur.unit != prev.unit) {
            bool listed = false;
            for (const auto& u : x.unitCircle) listed = listed || between(u.w, wPrev, w);
            EXPECT_TRUE(listed) << "unit crossing between " << wPrev << " and " << w << "\n" << describe(x);
        }
        wPrev = w;
        prev = cur;
    }
    // A listed crossing is on the circle (or the axis): the value is there
    // within 1E-6, or it changes sign within 1E-8 of the frequency (steep
    // curves near poles on or close to the axis).
    auto changesSign = [&](double w, auto f) {
        for (double band = 1e-12; band < 2e-8; band *= 10)
            if ((f(w * (1 - band)) > 0) != (f(w * (1 + band)) > 0)) return true;
        return false;
    };
    for (const auto& u : x.unitCircle) {
        const std::complex<double> p = loopValue(num, den, u.w);
        auto offCircle = [&](double w) { return std::abs(loopValue(num, den, w)) - 1; };
        EXPECT_TRUE(std::fabs(offCircle(u.w)) < 1e-6 || changesSign(u.w, offCircle))
            << "unit crossing at w = " << u.w << ", |P| = " << std::abs(p) << "\n" << describe(x);
        EXPECT_NEAR(std::remainder(std::arg(p) * 180 / M_PI - u.phaseDeg, 360.0), 0.0, 1e-4);
    }
    for (const auto& r : x.realAxis) {
        if (r.kind != AxisPass::finite) continue;
        const std::complex<double> p = loopValue(num, den, r.w);
        auto offAxis = [&](double w) {
            const std::complex<double> v = loopValue(num, den, w);
            return v.imag() / std::abs(v);
        };
        EXPECT_TRUE(std::fabs(offAxis(r.w)) < 1e-6 || changesSign(r.w, offAxis))
            << "axis crossing at w = " << r.w << ", P = " << p << "\n" << describe(x);
        EXPECT_NEAR(p.real(), r.value, 1e-6 * std::abs(p));
    }
}

}  // namespace koru::test
