/*
 * Evaluates a function directly from its factors, as a complex value or as a level in dB, and puts
 * roots in a repeatable order.
 */
#include "design/zpk.h"

#include <algorithm>
#include <cmath>

namespace koru::design {

Complex evaluateZpk(const Zpk& h, Complex s) {
    Complex value = h.gain;
    for (const Complex& z : h.zeros) value *= s - z;
    for (const Complex& p : h.poles) value /= s - p;
    return value;
}

double zpkDb(const Zpk& h, double w) {
    // Sums of logarithms: no overflow for a high degree far from its roots.
    const Complex s(0, w);
    // The sign of the gain is lost here, and a frequency exactly on a zero gives minus infinity.
    double db = 20 * std::log10(std::fabs(h.gain));
    for (const Complex& z : h.zeros) db += 20 * std::log10(std::abs(s - z));
    for (const Complex& p : h.poles) db -= 20 * std::log10(std::abs(s - p));
    return db;
}

void sortRoots(std::vector<Complex>& roots) {
    std::stable_sort(roots.begin(), roots.end(), [](const Complex& a, const Complex& b) {
        const double ma = std::abs(a), mb = std::abs(b);
        // Roots on one circle can differ in magnitude by rounding, so a near tie falls through to
        // the real part.
        if (std::fabs(ma - mb) > 1e-12 * std::max(ma, mb)) return ma < mb;
        if (std::fabs(a.real() - b.real()) > 1e-12 * std::max(ma, mb)) return a.real() < b.real();
        return a.imag() > b.imag();
    });
}

}  // namespace koru::design
