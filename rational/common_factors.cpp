/*
 * Removes poles and zeros that coincide and rebuilds both polynomials from the roots that remain.
 * cancelCommonFactors first only marks roots as gone, then filters the lists, and
 * polynomialFromRoots multiplies the survivors out in real arithmetic. Coefficients are in
 * ascending powers, so back() is the leading one; both polynomials must be non-empty when
 * something is cancelled.
 */
#include "rational/common_factors.h"

#include <cmath>
#include <complex>

namespace koru {
namespace {

// c := c * (a0 + a1 s + a2 s^2), ascending powers.
void multiply(std::vector<double>& c, double a0, double a1, double a2) {
    // Room for a quadratic factor. For a linear one the top entry stays zero and is trimmed below,
    // so back() remains the leading coefficient: {3} times (s - 2) gives {-6, 3}.
    std::vector<double> out(c.size() + 2, 0.0);
    for (size_t k = 0; k < c.size(); ++k) {
        out[k] += a0 * c[k];
        out[k + 1] += a1 * c[k];
        out[k + 2] += a2 * c[k];
    }
    while (out.size() > 1 && out.back() == 0.0) out.pop_back();
    c = std::move(out);
}

double magnitude(const Root& r) { return std::hypot(r.re, r.im); }

}  // namespace

std::vector<double> polynomialFromRoots(const std::vector<Root>& roots, double leading) {
    std::vector<double> c{leading};
    std::vector<bool> used(roots.size(), false);
    for (size_t i = 0; i < roots.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        const Root& r = roots[i];
        if (r.im == 0.0) {
            multiply(c, -r.re, 1.0, 0.0);
            continue;
        }
        // Its conjugate partner: the unused root nearest to the conjugate
        // (exactly the conjugate for roots from polynomialRoots).
        size_t partner = roots.size();
        double distance = 0;
        for (size_t j = i + 1; j < roots.size(); ++j) {
            if (used[j]) continue;
            // Adding the imaginary parts measures the distance to the conjugate of r, not to r
            // itself.
            const double d = std::hypot(roots[j].re - r.re, roots[j].im + r.im);
            if (partner == roots.size() || d < distance) partner = j, distance = d;
        }
        if (partner < roots.size()) used[partner] = true;
        // Built from r alone; the partner is only marked as used. For -1 + 2i the factor is 5 + 2
        // s + s^2.
        multiply(c, r.re * r.re + r.im * r.im, -2.0 * r.re, 1.0);
    }
    return c;
}

int cancelCommonFactors(std::vector<double>& numerator, std::vector<Root>& zeros,
                        std::vector<double>& denominator, std::vector<Root>& poles, double tolerance) {
    std::vector<bool> zeroGone(zeros.size(), false), poleGone(poles.size(), false);
    int removed = 0;
    auto removeNearest = [&](const Root& p) {
        size_t best = zeros.size();
        double bestDistance = 0;
        for (size_t k = 0; k < zeros.size(); ++k) {
            // A zero can cancel one pole only, so a double pole needs two zeros near it to vanish
            // completely.
            if (zeroGone[k]) continue;
            const double d = std::hypot(zeros[k].re - p.re, zeros[k].im - p.im);
            if (best == zeros.size() || d < bestDistance) best = k, bestDistance = d;
        }
        if (best == zeros.size()) return false;
        const double scale = std::max(magnitude(p), magnitude(zeros[best]));
        // Two roots at exactly 0 pass as 0 <= 0. The negated form also rejects a not-a-number
        // distance.
        if (!(bestDistance <= tolerance * scale)) return false;
        zeroGone[best] = true;
        return true;
    };
    for (size_t i = 0; i < poles.size(); ++i) {
        const Root& p = poles[i];
        // The half with negative imaginary part is dealt with when the loop reaches its partner.
        if (poleGone[i] || p.im < 0) continue;
        if (p.im == 0) {
            if (removeNearest(p)) poleGone[i] = true, ++removed;
            continue;
        }
        // A pair: both halves go, or neither.
        size_t partner = poles.size();
        // The match must be exact here; a complex pole without its exact conjugate in the list is
        // not cancelled.
        for (size_t j = 0; j < poles.size(); ++j)
            if (!poleGone[j] && j != i && poles[j].re == p.re && poles[j].im == -p.im) partner = j;
        if (partner == poles.size()) continue;
        // The first half may find its zero and the second fail; the copy then undoes the first
        // mark.
        const std::vector<bool> before = zeroGone;
        if (removeNearest(p) && removeNearest(poles[partner])) {
            poleGone[i] = poleGone[partner] = true;
            removed += 2;
        } else {
            zeroGone = before;
        }
    }
    // Returning here leaves the coefficients untouched, without the rounding that rebuilding them
    // from roots would bring.
    if (removed == 0) return 0;
    auto keep = [](const std::vector<Root>& list, const std::vector<bool>& gone) {
        std::vector<Root> out;
        for (size_t k = 0; k < list.size(); ++k)
            if (!gone[k]) out.push_back(list[k]);
        return out;
    };
    zeros = keep(zeros, zeroGone);
    poles = keep(poles, poleGone);
    numerator = polynomialFromRoots(zeros, numerator.back());
    denominator = polynomialFromRoots(poles, denominator.back());
    return removed;
}

}  // namespace koru
