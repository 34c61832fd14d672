/*
 * Closes a loop around N/D with gain K and derives T and S, their peaks, stability and bandwidth.
 * computeClosedLoop first forms the common denominator D + K N, on which all later steps depend.
 * Peaks and bandwidth both work on squared magnitudes as polynomials in u = w^2, which turns a
 * search along the axis into finding positive real roots. Coefficients are stored from the
 * constant term upward.
 */
#include "analysis/closed_loop.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "polynomial/polynomial.h"
#include "polynomial/aberth_roots.h"
#include "polynomial/sign_scan.h"

namespace koru {

namespace {

using Complex = std::complex<double>;
using Poly = std::vector<double>;

double magnitudeAt(const Poly& num, const Poly& den, double w) {
    const Complex s(0, w);
    return std::abs(polynomial::evaluate(num, s) / polynomial::evaluate(den, s));
}

// |num/den| as w tends to infinity.
double magnitudeAtInfinity(Poly num, Poly den) {
    // The copies are trimmed so that size stands for degree and back() is the true leading
    // coefficient. With num {1, 2} and den {3, 4} the limit is 2/4 = 0.5.
    polynomial::trim(num);
    polynomial::trim(den);
    if (num.empty()) return 0;
    if (num.size() > den.size()) return INFINITY;
    if (num.size() < den.size()) return 0;
    return std::fabs(num.back() / den.back());
}

// Golden-section search for a maximum, which presumes a single peak between a and b. Since r^2 = 1
// - r, one inner point of the old interval is also an inner point of the new one, so each step
// costs one evaluation. The cap of 200 ends the loop if rounding keeps the interval from becoming
// narrow enough.
double goldenMaximum(const Poly& num, const Poly& den, double a, double b) {
    const double r = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - r * (b - a), x2 = a + r * (b - a);
    double g1 = magnitudeAt(num, den, x1), g2 = magnitudeAt(num, den, x2);
    for (int i = 0; i < 200 && b - a > 1E-15 * b; ++i) {
        if (g1 >= g2) {
            b = x2, x2 = x1, g2 = g1;
            x1 = b - r * (b - a), g1 = magnitudeAt(num, den, x1);
        } else {
            a = x1, x1 = x2, g1 = g2;
            x2 = a + r * (b - a), g2 = magnitudeAt(num, den, x2);
        }
    }
    return (a + b) / 2;
}

}  // namespace

FunctionPeak peakMagnitude(const std::vector<double>& num, const std::vector<double>& den) {
    FunctionPeak peak;
    peak.value = magnitudeAt(num, den, 0);
    peak.w = 0.0;
    const double infinite = magnitudeAtInfinity(num, den);
    if (infinite > peak.value || !std::isfinite(peak.value)) {
        peak.value = infinite;
        peak.w.reset();
    }
    const Poly a = polynomial::squareMagnitudeInU(num).value;
    const Poly b = polynomial::squareMagnitudeInU(den).value;
    // q is the numerator of the derivative of A/B. For num {1} and den {1, 0.5, 1}, B = 1 - 1.75u
    // + u^2 and q = 1.75 - 2u, so the candidate is u = 0.875, w about 0.935.
    Poly q = polynomial::multiply(polynomial::derivative(a), b);
    const Poly ab = polynomial::multiply(a, polynomial::derivative(b));
    // The two products can differ in length; without the padding the subtraction could write past
    // the end of q.
    q.resize(std::max(q.size(), ab.size()), 0.0);
    for (size_t i = 0; i < ab.size(); ++i) q[i] -= ab[i];
    polynomial::trim(q);
    // A constant q has no root to try, so the better of the two ends stands.
    if (q.size() < 2) return peak;
    for (const Complex u : polynomial::roots(polynomial::withoutPowerOfX(q))) {
        // Every candidate is judged by its value, so the test can be loose.
        if (!(u.real() > 0) || std::fabs(u.imag()) > 0.1 * u.real()) continue;
        const double w0 = std::sqrt(u.real());
        const double w = goldenMaximum(num, den, w0 / 1.01, w0 * 1.01);
        const double v = magnitudeAt(num, den, w);
        if (std::isfinite(v) && v > peak.value) {
            peak.value = v;
            peak.w = w;
        }
    }
    return peak;
}

ClosedLoop computeClosedLoop(const std::vector<double>& num, const std::vector<double>& den, double k,
                             const std::vector<double>& frequencies) {
    ClosedLoop c;
    c.k = k;
    c.tNumerator = num;
    for (double& x : c.tNumerator) x *= k;
    c.sNumerator = den;
    // Sized for the longer of the two, as N may have a higher degree than D. With num {1}, den {0,
    // 1} and k = 2 this gives {2, 1}: T = 2/(2 + s) and S = s/(2 + s).
    c.denominator.assign(std::max(num.size(), den.size()), 0.0);
    for (size_t i = 0; i < den.size(); ++i) c.denominator[i] += den[i];
    for (size_t i = 0; i < num.size(); ++i) c.denominator[i] += k * num[i];
    polynomial::trim(c.denominator);
    if (c.denominator.empty()) {
        c.notes.push_back("D + K N = 0: the loop has no closed-loop function");
        return c;
    }
    c.t = computeFrequencyResponse(c.tNumerator, c.denominator, frequencies);
    c.s = computeFrequencyResponse(c.sNumerator, c.denominator, frequencies);
    c.mt = peakMagnitude(c.tNumerator, c.denominator);
    c.ms = peakMagnitude(c.sNumerator, c.denominator);
    c.stable = true;
    // A constant denominator has no roots and stays stable; a root exactly on the axis fails the
    // strict test.
    if (c.denominator.size() > 1)
        for (const Complex r : polynomial::roots(c.denominator)) c.stable = c.stable && r.real() < 0;
    if (!c.stable) c.notes.push_back("the closed loop is not stable (a root of D + K N on or right of the axis): "
                                     "T and S are not its responses");
    // Bandwidth: where |T|^2 falls through |T(0)|^2 / 2.
    const double t0 = magnitudeAt(c.tNumerator, c.denominator, 0);
    if (t0 > 0 && std::isfinite(t0)) {
        const polynomial::Bounded<double> a = polynomial::squareMagnitudeInU(c.tNumerator);
        const polynomial::Bounded<double> b = polynomial::squareMagnitudeInU(c.denominator);
        const double half = t0 * t0 / 2;
        // q is A - half * B. The magnitudes add where the values subtract, so they still show the
        // size of the terms after these cancel.
        polynomial::Bounded<double> q{Poly(std::max(a.value.size(), b.value.size()), 0.0),
                                      Poly(std::max(a.value.size(), b.value.size()), 0.0)};
        for (size_t i = 0; i < a.value.size(); ++i) q.value[i] += a.value[i], q.magnitude[i] += a.magnitude[i];
        for (size_t i = 0; i < b.value.size(); ++i)
            q.value[i] -= half * b.value[i], q.magnitude[i] += half * b.magnitude[i];
        polynomial::trim(q);
        // Only a change to negative is a fall through the half-power level; the first one ends the
        // search. For T = 2/(2 + s), q = 4 - 0.5(4 + u) = 2 - 0.5u changes sign at u = 4, a
        // bandwidth of 2.
        for (const auto& change : polynomial::positiveSignChanges(q))
            if (change.after < 0) {
                c.bandwidth = std::sqrt(change.x);
                break;
            }
        if (!c.bandwidth) c.notes.push_back("|T| does not fall 3 dB below |T(0)|: no bandwidth");
    } else {
        c.notes.push_back("T(0) is 0 or infinite: no bandwidth");
    }
    return c;
}

}  // namespace koru
