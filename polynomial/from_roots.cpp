#include "polynomial/from_roots.h"

#include <cmath>

namespace koru {

namespace {

// c := c * (a0 + a1 s + a2 s^2), ascending powers.
void multiply(std::vector<double>& c, double a0, double a1, double a2) {
    std::vector<double> out(c.size() + 2, 0.0);
    for (size_t k = 0; k < c.size(); ++k) {
        out[k] += a0 * c[k];
        out[k + 1] += a1 * c[k];
        out[k + 2] += a2 * c[k];
    }
    while (out.size() > 1 && out.back() == 0.0) out.pop_back();
    c = std::move(out);
}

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
            const double d = std::hypot(roots[j].re - r.re, roots[j].im + r.im);
            if (partner == roots.size() || d < distance) partner = j, distance = d;
        }
        if (partner < roots.size()) used[partner] = true;
        multiply(c, r.re * r.re + r.im * r.im, -2.0 * r.re, 1.0);
    }
    return c;
}

}  // namespace koru
