// Step and impulse responses against their closed forms: first and second
// order (with the formulas for overshoot and peak time), repeated poles
// (at the origin too), a numerator of the denominator's degree, a
// non-minimum-phase function; seeded random functions against a Runge-Kutta
// integration of their state equations.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "polynomial/aberth_roots.h"
#include "analysis/time_response.h"

namespace koru {
namespace {

using Poly = std::vector<double>;

NetworkFunction function(const Poly& num, const Poly& den) {
    NetworkFunction f;
    f.numerator = num;
    f.denominator = den;
    return f;  // no zeros or poles given: the responses find them
}

TimeResponse respond(TimeResponseKind kind, const Poly& num, const Poly& den, double to, int points = 401) {
    TimeResponseOptions o;
    o.to = to;
    o.points = points;
    return computeTimeResponse(kind, function(num, den), o);
}

template <typename F>
void expectCurve(const TimeResponse& r, F closedForm, double tolerance) {
    ASSERT_FALSE(r.points.empty());
    for (const TimePoint& p : r.points) EXPECT_NEAR(p.y, closedForm(p.t), tolerance) << "t = " << p.t;
}

TEST(TimeResponse, FirstOrder) {
    const double a = 3;
    expectCurve(respond(TimeResponseKind::step, {a}, {a, 1}, 3), [&](double t) { return 1 - std::exp(-a * t); }, 1E-14);
    expectCurve(respond(TimeResponseKind::impulse, {a}, {a, 1}, 3), [&](double t) { return a * std::exp(-a * t); },
                1E-13);
    const TimeResponse s = respond(TimeResponseKind::step, {a}, {a, 1}, 3);
    ASSERT_TRUE(s.info.riseTime && s.info.settlingTime && s.info.final);
    EXPECT_NEAR(*s.info.final, 1, 1E-15);
    EXPECT_NEAR(*s.info.riseTime, std::log(9.0) / a, 1E-12);
    EXPECT_NEAR(*s.info.settlingTime, std::log(50.0) / a, 1E-12);
    EXPECT_EQ(*s.info.overshootPct, 0);
}

struct SecondOrder {
    double zeta, wn;
};

class SecondOrderStep : public testing::TestWithParam<SecondOrder> {};

TEST_P(SecondOrderStep, ClosedFormAndInformation) {
    const double zeta = GetParam().zeta, wn = GetParam().wn;
    const Poly num{wn * wn}, den{wn * wn, 2 * zeta * wn, 1};
    const double wd = wn * std::sqrt(1 - zeta * zeta);
    const double to = 12 / (zeta * wn);
    const TimeResponse r = respond(TimeResponseKind::step, num, den, to);
    expectCurve(r, [&](double t) {
        return 1 - std::exp(-zeta * wn * t) * (std::cos(wd * t) + zeta / std::sqrt(1 - zeta * zeta) * std::sin(wd * t));
    }, 1E-12);
    const TimeResponse h = respond(TimeResponseKind::impulse, num, den, to);
    expectCurve(h, [&](double t) { return wn * wn / wd * std::exp(-zeta * wn * t) * std::sin(wd * t); }, 1E-11 * wn);
    ASSERT_TRUE(r.info.peak && r.info.peakTime && r.info.overshootPct && r.info.settlingTime);
    EXPECT_NEAR(*r.info.peakTime, std::numbers::pi / wd, 1E-10 / wn);
    const double overshoot = 100 * std::exp(-zeta * std::numbers::pi / std::sqrt(1 - zeta * zeta));
    EXPECT_NEAR(*r.info.overshootPct, overshoot, 1E-9);
    EXPECT_NEAR(*r.info.peak, 1 + overshoot / 100, 1E-12);
    // The settling time is where the curve last leaves the 2 % band.
    auto y = [&](double t) {
        return 1 - std::exp(-zeta * wn * t) * (std::cos(wd * t) + zeta / std::sqrt(1 - zeta * zeta) * std::sin(wd * t));
    };
    EXPECT_NEAR(std::fabs(y(*r.info.settlingTime) - 1), 0.02, 1E-9);
    for (double t = *r.info.settlingTime * 1.0001; t < to; t += to / 5000) EXPECT_LE(std::fabs(y(t) - 1), 0.02) << t;
    EXPECT_EQ(*r.info.undershootPct, 0);
}

INSTANTIATE_TEST_SUITE_P(Dampings, SecondOrderStep,
                         testing::Values(SecondOrder{0.05, 1}, SecondOrder{0.25, 1}, SecondOrder{0.5, 2000},
                                         SecondOrder{0.707, 0.01}, SecondOrder{0.9, 5}));

TEST(TimeResponse, RepeatedPoles) {
    // 1/(s+1)^3: t^2 e^-t / 2.
    expectCurve(respond(TimeResponseKind::impulse, {1}, {1, 3, 3, 1}, 15),
                [](double t) { return t * t * std::exp(-t) / 2; }, 1E-12);
    // 4/(s+2)^2, step: 1 - e^-2t (1 + 2t).
    expectCurve(respond(TimeResponseKind::step, {4}, {4, 4, 1}, 8),
                [](double t) { return 1 - std::exp(-2 * t) * (1 + 2 * t); }, 1E-12);
    // A repeated pair: 1/(s^2 + 1)^2 -> (sin t - t cos t)/2, which grows.
    const TimeResponse grow = respond(TimeResponseKind::impulse, {1}, {1, 0, 2, 0, 1}, 20);
    expectCurve(grow, [](double t) { return (std::sin(t) - t * std::cos(t)) / 2; }, 1E-8);
    EXPECT_FALSE(grow.settles);
    // 1/s^2, step: t^2/2, and it does not settle.
    const TimeResponse ramp = respond(TimeResponseKind::step, {1}, {0, 0, 1}, 5);
    expectCurve(ramp, [](double t) { return t * t / 2; }, 1E-12);
    EXPECT_FALSE(ramp.settles);
    EXPECT_FALSE(ramp.info.final);
    EXPECT_FALSE(ramp.notes.empty());
}

TEST(TimeResponse, DirectTermAndUndershoot) {
    // (s + 2)/(s + 1): impulse delta(t) + e^-t, step 2 - e^-t.
    const TimeResponse h = respond(TimeResponseKind::impulse, {2, 1}, {1, 1}, 5);
    EXPECT_DOUBLE_EQ(h.impulse, 1);
    expectCurve(h, [](double t) { return std::exp(-t); }, 1E-14);
    expectCurve(respond(TimeResponseKind::step, {2, 1}, {1, 1}, 5), [](double t) { return 2 - std::exp(-t); }, 1E-14);
    // (1 - 2s)/(s + 1)^2: y = 1 - e^-t (1 + 3t), least at t = 2/3.
    const TimeResponse r = respond(TimeResponseKind::step, {1, -2}, {1, 2, 1}, 20);
    expectCurve(r, [](double t) { return 1 - std::exp(-t) * (1 + 3 * t); }, 1E-12);
    ASSERT_TRUE(r.info.undershootPct);
    EXPECT_NEAR(*r.info.undershootPct, 100 * (3 * std::exp(-2.0 / 3) - 1), 1E-9);
    EXPECT_EQ(*r.info.overshootPct, 0);
}

// The last time the closed form y leaves |y - final| <= band, by a dense
// scan and bisection.
template <typename F>
double closedFormSettling(F y, double final, double band, double to) {
    const int n = 200000;
    double last = 0;
    for (int i = n; i-- > 0;)
        if (std::fabs(y(to * i / n) - final) > band) {
            double a = to * i / n, b = to * (i + 1) / n;
            for (int k = 0; k < 200; ++k) {
                const double m = (a + b) / 2;
                (std::fabs(y(m) - final) > band ? a : b) = m;
            }
            last = (a + b) / 2;
            break;
        }
    return last;
}

// Until settled: the later of 1.5 settling times and five fastest time
// constants, at most ten slowest.
TEST(TimeResponse, DefaultRangeUntilSettled) {
    TimeResponseOptions o;
    {
        // zeta = 0.5, wn = 1: 1.5 ts (about 12) is below ten slowest (20).
        const double zeta = 0.5, wd = std::sqrt(1 - zeta * zeta);
        const TimeResponse r = computeTimeResponse(TimeResponseKind::step, function({1}, {1, 2 * zeta, 1}), o);
        auto y = [&](double t) { return 1 - std::exp(-zeta * t) / wd * std::sin(wd * t + std::acos(zeta)); };
        const double ts = closedFormSettling(y, 1, 0.02, 20);
        ASSERT_EQ(r.points.size(), 1001u);
        EXPECT_NEAR(r.points.back().t, 1.5 * ts, 1E-9);
        ASSERT_TRUE(r.info.settlingTime);
        EXPECT_NEAR(*r.info.settlingTime, ts, 1E-9);
        // A 5 % band settles sooner: 1.5 ts (about 7.9) is below five time
        // constants (10), which then set the range.
        o.settlePct = 5;
        const TimeResponse wide = computeTimeResponse(TimeResponseKind::step, function({1}, {1, 2 * zeta, 1}), o);
        EXPECT_LT(1.5 * closedFormSettling(y, 1, 0.05, 20), 10.0);
        EXPECT_NEAR(wide.points.back().t, 10.0, 1E-9);
        o.settlePct = 2;
    }
    {
        // Poles -1 and -10: 1.5 ts of y = 1 - (10 e^-t - e^-10t)/9.
        const TimeResponse r = computeTimeResponse(TimeResponseKind::step, function({10}, {10, 11, 1}), o);
        auto y = [](double t) { return 1 - (10 * std::exp(-t) - std::exp(-10 * t)) / 9; };
        EXPECT_NEAR(r.points.back().t, 1.5 * closedFormSettling(y, 1, 0.02, 10), 1E-9);
    }
    {
        // First order: ts = ln 50; the impulse e^-t settles at 2 % of its peak too.
        const TimeResponse s = computeTimeResponse(TimeResponseKind::step, function({1}, {1, 1}), o);
        EXPECT_NEAR(s.points.back().t, 1.5 * std::log(50.0), 1E-9);
        const TimeResponse h = computeTimeResponse(TimeResponseKind::impulse, function({1}, {1, 1}), o);
        EXPECT_NEAR(h.points.back().t, 1.5 * std::log(50.0), 1E-9);
    }
    {
        // Within the band from t = 0 ((s + 1.01)/(s + 1)): five fastest time constants.
        const TimeResponse r = computeTimeResponse(TimeResponseKind::step, function({1.01, 1}, {1, 1}), o);
        EXPECT_NEAR(r.points.back().t, 5.0, 1E-12);
    }
    {
        // A band of 0.01 %: 1.5 ln(1E4) time constants is beyond ten, capped there.
        o.settlePct = 0.01;
        const TimeResponse r = computeTimeResponse(TimeResponseKind::step, function({1}, {1, 1}), o);
        EXPECT_NEAR(r.points.back().t, 10.0, 1E-12);
    }
}

// x' = A x + b u, y = c x (+ d u) in the controller form of N/D, by RK4.
double integrateStep(const Poly& num, const Poly& den, double t, int steps) {
    const size_t n = den.size() - 1;
    std::vector<double> a(n), x(n, 0.0);
    for (size_t i = 0; i < n; ++i) a[i] = den[i] / den[n];
    auto f = [&](const std::vector<double>& s) {
        std::vector<double> d(n);
        for (size_t i = 0; i + 1 < n; ++i) d[i] = s[i + 1];
        double last = 1;  // the step input
        for (size_t i = 0; i < n; ++i) last -= a[i] * s[i];
        d[n - 1] = last;
        return d;
    };
    const double h = t / steps;
    for (int k = 0; k < steps; ++k) {
        auto k1 = f(x);
        std::vector<double> tmp(n);
        for (size_t i = 0; i < n; ++i) tmp[i] = x[i] + h / 2 * k1[i];
        auto k2 = f(tmp);
        for (size_t i = 0; i < n; ++i) tmp[i] = x[i] + h / 2 * k2[i];
        auto k3 = f(tmp);
        for (size_t i = 0; i < n; ++i) tmp[i] = x[i] + h * k3[i];
        auto k4 = f(tmp);
        for (size_t i = 0; i < n; ++i) x[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    }
    double y = 0;
    for (size_t i = 0; i < num.size() && i < n; ++i) y += num[i] / den[n] * x[i];
    return y;
}

TEST(TimeResponse, SeededRandomAgainstIntegration) {
    std::mt19937_64 engine(35);
    auto uniform = [&](double a, double b) { return a + (b - a) * double(engine() >> 11) * 0x1.0p-53; };
    for (int trial = 0; trial < 12; ++trial) {
        Poly den{1};
        while (den.size() < 5) {
            Poly factor;
            if (engine() % 2) {
                const double w = uniform(0.3, 3), zeta = uniform(0.05, 0.9);
                factor = {w * w, 2 * zeta * w, 1};
            } else {
                factor = {uniform(0.2, 4), 1};
            }
            Poly next(den.size() + factor.size() - 1, 0.0);
            for (size_t i = 0; i < den.size(); ++i)
                for (size_t j = 0; j < factor.size(); ++j) next[i + j] += den[i] * factor[j];
            den = next;
        }
        den.resize(std::min<size_t>(den.size(), 6));
        Poly num;
        for (size_t i = 0; i + 1 < den.size(); ++i) num.push_back(uniform(-1, 1));
        // Only a stable denominator is integrated (the cut factor may not be).
        bool stable = true;
        for (auto r : polynomial::roots(den)) stable = stable && r.real() < 0;
        if (!stable) continue;
        const TimeResponse r = respond(TimeResponseKind::step, num, den, 10, 11);
        for (const TimePoint& p : r.points) {
            EXPECT_NEAR(p.y, integrateStep(num, den, p.t, 20000), 1E-9) << "trial " << trial << " t = " << p.t;
        }
    }
}

}  // namespace
}  // namespace koru
