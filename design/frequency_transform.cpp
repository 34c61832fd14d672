/*
 * Maps the zeros, poles and gain of a lowpass prototype to the wanted filter type root by root,
 * without forming polynomials. A lowpass is a plain scaling, a highpass inverts each root, and the
 * band types split each root in two through bandRoots. A separate function takes stop edges back
 * to the prototype's frequency axis.
 */
#include "design/frequency_transform.h"

#include <algorithm>
#include <cmath>

namespace koru::design {

namespace {

Complex productOfNegatives(const std::vector<Complex>& roots) {
    Complex product = 1;
    for (const Complex& r : roots) product *= -r;
    return product;
}

// The two roots of s^2 - a s + w0^2 (a = p B for a bandpass, B / p for a
// bandstop), the one of larger magnitude by the formula and the other from
// their product, so neither loses digits.
void bandRoots(Complex a, double w0, std::vector<Complex>& out) {
    const Complex half = a / 2.0;
    Complex d = std::sqrt(half * half - w0 * w0);
    // Turns d to the side of half so that their sum cannot cancel: a = -5, w0 = 2 gives half =
    // -2.5, d = 1.5 turned to -1.5, r1 = -4 and r2 = 4 / -4 = -1.
    if (std::real(std::conj(half) * d) < 0) d = -d;
    const Complex r1 = half + d;
    const Complex r2 = w0 * w0 / r1;
    // A real a with a complex pair: exact conjugates.
    if (a.imag() == 0 && half.real() * half.real() < w0 * w0) {
        out.emplace_back(r1.real(), std::fabs(r1.imag()));
        out.emplace_back(r1.real(), -std::fabs(r1.imag()));
        return;
    }
    out.push_back(r1);
    out.push_back(r2);
}

}  // namespace

// A factor s * scale - z is scale (s - z / scale), so each zero multiplies the gain by scale and
// each pole divides it.
Zpk scalePrototype(const Zpk& prototype, double scale) {
    Zpk h;
    for (const Complex& z : prototype.zeros) h.zeros.push_back(z / scale);
    for (const Complex& p : prototype.poles) h.poles.push_back(p / scale);
    h.gain = prototype.gain * std::pow(scale, static_cast<double>(prototype.zeros.size()) -
                                                  static_cast<double>(prototype.poles.size()));
    return h;
}

Zpk transformPrototype(const Zpk& prototype, FilterType type, double lo, double hi) {
    Zpk h;
    // Must not be negative: insert would take it as a huge count.
    const int excess = static_cast<int>(prototype.poles.size() - prototype.zeros.size());
    switch (type) {
    case FilterType::lowpass:
        h = scalePrototype(prototype, 1 / lo);
        break;
    case FilterType::highpass:
        for (const Complex& z : prototype.zeros) h.zeros.push_back(lo / z);
        for (const Complex& p : prototype.poles) h.poles.push_back(lo / p);
        h.zeros.insert(h.zeros.end(), excess, Complex(0, 0));
        // lo / s - p equals (-p / s)(s - lo / p), hence the products of negated roots; conjugate
        // pairs make them real but for rounding.
        h.gain = prototype.gain * (productOfNegatives(prototype.zeros) / productOfNegatives(prototype.poles)).real();
        break;
    case FilterType::bandpass: {
        const double w0 = std::sqrt(lo * hi), b = hi - lo;
        for (const Complex& z : prototype.zeros) bandRoots(z * b, w0, h.zeros);
        for (const Complex& p : prototype.poles) bandRoots(p * b, w0, h.poles);
        h.zeros.insert(h.zeros.end(), excess, Complex(0, 0));
        // Each pole without a matching zero leaves one b s in the numerator: b enters the gain, s
        // is the zero at 0.
        h.gain = prototype.gain * std::pow(b, excess);
        break;
    }
    case FilterType::bandstop: {
        const double w0 = std::sqrt(lo * hi), b = hi - lo;
        for (const Complex& z : prototype.zeros) bandRoots(b / z, w0, h.zeros);
        for (const Complex& p : prototype.poles) bandRoots(b / p, w0, h.poles);
        for (int i = 0; i < excess; ++i) {
            h.zeros.emplace_back(0, w0);
            h.zeros.emplace_back(0, -w0);
        }
        h.gain = prototype.gain * (productOfNegatives(prototype.zeros) / productOfNegatives(prototype.poles)).real();
        break;
    }
    }
    // Zeros of the prototype on the axis stay exactly on it.
    for (Complex& z : h.zeros)
        if (std::fabs(z.real()) < 1e-13 * std::abs(z)) z = Complex(0, z.imag());
    sortRoots(h.zeros);
    sortRoots(h.poles);
    return h;
}

double normalizedStopEdge(FilterType type, const double pass[2], const double stop[2]) {
    switch (type) {
    case FilterType::lowpass: return stop[0] / pass[0];
    case FilterType::highpass: return pass[0] / stop[0];
    case FilterType::bandpass: {
        const double w02 = pass[0] * pass[1], b = pass[1] - pass[0];
        // The smaller value is the harder edge: pass 1 to 4 with stop 0.5 and 10 gives 3.75 / 1.5
        // = 2.5 and 96 / 30 = 3.2, so 2.5.
        return std::min(std::fabs(stop[0] * stop[0] - w02) / (stop[0] * b),
                        std::fabs(stop[1] * stop[1] - w02) / (stop[1] * b));
    }
    case FilterType::bandstop: {
        const double w02 = pass[0] * pass[1], b = pass[1] - pass[0];
        return std::min(stop[0] * b / std::fabs(w02 - stop[0] * stop[0]),
                        stop[1] * b / std::fabs(w02 - stop[1] * stop[1]));
    }
    }
    return 1;
}

}  // namespace koru::design
