#include "polynomial/aberth_roots.h"

#include <cmath>

#include "polynomial/complex_division.h"

namespace koru::polynomial {

namespace {

template <typename S>
struct ValueAndSlope {
    std::complex<S> value;
    std::complex<S> slope;
    // sum |p_k| |z|^k: the value's rounding is a small multiple of it
    // times the unit of rounding.
    S bound = 0;
};

template <typename S>
ValueAndSlope<S> evaluateWithSlope(const Poly<S>& p, std::complex<S> z) {
    std::complex<S> v = 0;
    std::complex<S> d = 0;
    S b = 0;
    const S r = std::abs(z);
    for (size_t k = p.size(); k-- > 0;) {
        d = d * z + v;
        v = v * z + p[k];
        b = b * r + std::fabs(p[k]);
    }
    return {v, d, b};
}

// Starting points: one circle per stretch of the Newton polygon of the
// coefficient magnitudes, so that roots of very different sizes all start
// near their own size.
template <typename S>
std::vector<std::complex<S>> startingPoints(const Poly<S>& p) {
    const int n = degree(p);
    std::vector<S> logs(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        const S a = std::fabs(p[static_cast<size_t>(k)]);
        logs[static_cast<size_t>(k)] = a > 0 ? std::log(a) : -std::numeric_limits<S>::infinity();
    }
    // Upper convex hull of (k, log|a_k|).
    std::vector<int> hull;
    for (int k = 0; k <= n; ++k) {
        if (!std::isfinite(logs[static_cast<size_t>(k)])) continue;
        while (hull.size() >= 2) {
            const int a = hull[hull.size() - 2];
            const int b = hull.back();
            const S cross = (logs[size_t(b)] - logs[size_t(a)]) * S(k - a) -
                            (logs[size_t(k)] - logs[size_t(a)]) * S(b - a);
            if (cross <= 0) hull.pop_back();
            else break;
        }
        hull.push_back(k);
    }
    std::vector<std::complex<S>> z;
    const S twoPi = S(2) * std::acos(S(-1));
    for (size_t h = 1; h < hull.size(); ++h) {
        const int a = hull[h - 1];
        const int b = hull[h];
        const int count = b - a;
        const S radius = std::exp((logs[size_t(a)] - logs[size_t(b)]) / S(count));
        for (int i = 0; i < count; ++i) {
            const S angle = twoPi * S(i) / S(count) + twoPi * S(h) / S(n) + S(0.4);
            z.push_back(std::polar(radius, angle));
        }
    }
    return z;
}

}  // namespace

template <typename S>
std::vector<std::complex<S>> roots(const Poly<S>& input) {
    Poly<S> p = input;
    trim(p);
    std::vector<std::complex<S>> out;
    if (p.size() < 2) return out;
    const int atOrigin = lowestNonZero(p);
    out.assign(static_cast<size_t>(atOrigin), std::complex<S>(0));
    p = withoutPowerOfX(p);
    const int n = degree(p);
    if (n == 0) return out;
    if (n == 1) {
        out.emplace_back(-p[0] / p[1]);
        return out;
    }
    std::vector<std::complex<S>> z = startingPoints(p);
    std::vector<bool> done(z.size(), false);
    const S eps = std::numeric_limits<S>::epsilon();
    for (int iteration = 0; iteration < 800; ++iteration) {
        bool all = true;
        for (size_t k = 0; k < z.size(); ++k) {
            if (done[k]) continue;
            const ValueAndSlope<S> vs = evaluateWithSlope(p, z[k]);
            // A value within its own rounding says nothing more about the
            // root: a further step only moves it about inside the region
            // rounding leaves it (an ill-conditioned root never takes the
            // small step of the test below).
            if (vs.value == std::complex<S>(0) || std::abs(vs.value) <= S(4 * n) * eps * vs.bound) {
                done[k] = true;
                continue;
            }
            const std::complex<S> ratio = divide(vs.value, vs.slope);
            std::complex<S> sum = 0;
            for (size_t j = 0; j < z.size(); ++j)
                if (j != k && z[j] != z[k]) sum += reciprocal(z[k] - z[j]);
            std::complex<S> step = divide(ratio, S(1) - ratio * sum);
            if (!std::isfinite(step.real()) || !std::isfinite(step.imag())) step = ratio;
            if (!std::isfinite(step.real()) || !std::isfinite(step.imag())) {
                done[k] = true;
                continue;
            }
            z[k] -= step;
            if (std::abs(step) <= S(4) * eps * std::abs(z[k])) done[k] = true;
            else all = false;
        }
        if (all) break;
    }
    // Newton polish: keep a step only where it lowers the residual.
    for (auto& r : z) {
        for (int i = 0; i < 3; ++i) {
            const ValueAndSlope<S> vs = evaluateWithSlope(p, r);
            if (vs.slope == std::complex<S>(0)) break;
            const std::complex<S> next = r - divide(vs.value, vs.slope);
            if (std::abs(evaluateWithSlope(p, next).value) < std::abs(vs.value)) r = next;
            else break;
        }
    }
    out.insert(out.end(), z.begin(), z.end());
    return out;
}

template std::vector<std::complex<double>> roots(const Poly<double>&);
template std::vector<std::complex<long double>> roots(const Poly<long double>&);

}  // namespace koru::polynomial
