// Figures of every kind made from closed-form responses (plot_fixtures.h),
// shared by the golden and the geometry tests.
#pragma once

#include <cmath>
#include <complex>

#include "plot/bode_figure.h"
#include "plot/nyquist_figure.h"
#include "plot/plot_fixtures.h"
#include "plot/pole_zero_figure.h"
#include "plot/sensitivity_figure.h"
#include "plot/tolerance_figure.h"

namespace koru::test {

// The margins of loopP found by bisection: gain crossing |P| = 1 and
// phase crossing arg P = -180 degrees.
inline plot::BodeMargins loopMargins() {
    plot::BodeMargins m;
    const double wc = bisect([](double w) { return std::abs(loopP(w)) - 1; }, 0.1, 100);
    const double w180 = bisect([](double w) { return std::imag(loopP(w)); }, 2, 100);
    m.gainCrossings.push_back({wc, 180 + degrees(loopP(wc))});
    m.phaseCrossings.push_back({w180, -db(loopP(w180))});
    return m;
}

inline plot::Figure bodeFixture(bool margins) {
    plot::BodeData d;
    d.title = "LOOP 20/((s+1)(s/5+1)(s/20+1))";
    d.w = logGrid(0.01, 1000, 201);
    for (double w : d.w) {
        d.db.push_back(db(loopP(w)));
        d.phaseDeg.push_back(degrees(loopP(w)));
    }
    if (margins) d.margins = loopMargins();
    return plot::bodeFigure(d);
}

inline plot::Figure nyquistFixture(bool logRadius) {
    plot::NyquistData d;
    d.title = logRadius ? "LOOP WITH AN INTEGRATOR 2/(s(s+1)(s/4+1))" : "LOOP 20/((s+1)(s/5+1)(s/20+1))";
    d.w = logGrid(0.01, 1000, 301);
    for (double w : d.w) {
        std::complex<double> p = loopP(w);
        if (logRadius) {
            const std::complex<double> s(0, w);
            p = 2.0 / (s * (s + 1.0) * (s / 4.0 + 1.0));
        }
        d.re.push_back(p.real());
        d.im.push_back(p.imag());
    }
    d.logRadius = logRadius;
    d.k = logRadius ? -2.0 : -0.25;
    return plot::nyquistFigure(d);
}

inline plot::Figure sensitivityFixture() {
    // Sensitivities of |H| of a second-order low pass with Q = 2 to its
    // wo and Q (closed form), and made-up element curves built from them.
    plot::SensitivityPlotData d;
    d.title = "SECOND-ORDER LOW PASS, Q = 2";
    d.w = logGrid(0.1, 10, 151);
    const double q = 2;
    std::vector<double> swo, sq;
    for (double w : d.w) {
        // |H|^2 = 1/m2, m2 = (1 - w^2)^2 + w^2/q^2 (w in units of wo).
        const double x = w * w, re = 1 - x, m2 = re * re + x / (q * q);
        swo.push_back((-2 * x * re + x / (q * q)) / m2);
        sq.push_back(x / (q * q) / m2);
    }
    const char* names[] = {"R1", "R2", "C1", "C2", "R3", "R4", "C3", "RA"};
    const double weights[][2] = {{-0.5, 0.5}, {-0.5, -0.5}, {-0.5, 1}, {-0.5, -1}, {0.1, 0.2}, {0, 0.05}, {0.05, 0}, {0, -0.9}};
    for (int e = 0; e < 8; ++e) {
        plot::SensitivityCurve c{names[e], {}};
        for (size_t i = 0; i < d.w.size(); ++i) c.values.push_back(weights[e][0] * swo[i] + weights[e][1] * sq[i]);
        d.curves.push_back(c);
    }
    return plot::sensitivityFigure(d);
}

inline plot::Figure poleZeroFixture() {
    plot::PoleZeroData d;
    d.title = "ELLIPTIC-LIKE LOW PASS";
    const double a = std::cos(M_PI / 8), b = std::sin(M_PI / 8), c = std::cos(3 * M_PI / 8), e = std::sin(3 * M_PI / 8);
    d.poles = {{-a, b}, {-a, -b}, {-c, e}, {-c, -e}};
    d.zeros = {{0, 1.6}, {0, -1.6}, {0, 2.4}, {0, -2.4}};
    return plot::poleZeroFigure(d);
}

inline plot::Figure toleranceFixture() {
    // The 4th-order Butterworth low pass with a band of +-(3 % ... 30 %)
    // growing towards the corner.
    plot::ToleranceBandData d;
    d.title = "BUTTERWORTH 4TH ORDER LOW PASS";
    d.w = logGrid(0.1, 10, 161);
    for (double w : d.w) {
        const double h = db(butterworth4({0, w}));
        const double rel = 0.03 + 0.25 * std::exp(-std::pow(std::log(w) * 3, 2));
        d.db.push_back(h);
        d.worstLowDb.push_back(h + 20 * std::log10(1 - rel));
        d.worstHighDb.push_back(h + 20 * std::log10(1 + rel));
        d.rssLowDb.push_back(h + 20 * std::log10(1 - rel / 2));
        d.rssHighDb.push_back(h + 20 * std::log10(1 + rel / 2));
        d.mcP1Db.push_back(h + 20 * std::log10(1 - rel / 2.5));
        d.mcP99Db.push_back(h + 20 * std::log10(1 + rel / 2.5));
        d.mcMinDb.push_back(h + 20 * std::log10(1 - rel / 1.5));
        d.mcMaxDb.push_back(h + 20 * std::log10(1 + rel / 1.5));
    }
    d.mcSamples = 10000;
    d.tolerances = "R 1 %, C 5 %";
    d.distribution = "RSS band: each element uniform within its tolerance (sigma = t/sqrt(3))";
    return plot::toleranceFigure(d);
}

}  // namespace koru::test
