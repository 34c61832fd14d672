// Where a real polynomial changes sign on the positive half line, found
// from its complex roots (Aberth) and confirmed by signs that stand above
// the rounding bound; a pair of roots closer than rounding, or a root of
// even multiplicity, changes no sign and gives nothing. Poles and zeros on
// the frequency axis (known roots +-j w0 of a factor divided out) can be
// put in as further cut points, with the sign of their factor.
#pragma once

#include <algorithm>
#include <vector>

#include "polynomial/polynomial.h"
#include "polynomial/aberth_roots.h"

namespace koru::polynomial {

// A root pair +-j w0 of multiplicity `order`.
template <typename S>
struct AxisRoot {
    S w = 0;
    int order = 0;
};

// |p(jw)|^2 as a polynomial in u = w^2.
template <typename S>
Bounded<S> squareMagnitudeInU(const Poly<S>& p) {
    const size_t size = p.empty() ? 0 : p.size();
    Bounded<S> out{Poly<S>(size, S(0)), Poly<S>(size, S(0))};
    for (size_t l = 0; l < p.size(); ++l) {
        for (size_t m = 0; m < p.size(); ++m) {
            if ((l + m) % 2 != 0) continue;
            const S t = p[l] * p[m];
            const int sign = (((static_cast<int>(l) - static_cast<int>(m)) / 2) % 2 == 0) ? 1 : -1;
            out.value[(l + m) / 2] += S(sign) * t;
            out.magnitude[(l + m) / 2] += std::fabs(t);
        }
    }
    return out;
}


// The positive line cut at the candidate roots of q and at the given axis
// roots, with the sign `signAt` gives on each piece (0 where rounding hides
// it). signAt may evaluate the function in a better-conditioned form than
// the expanded q.
// What cuts the positive line at a point of a scan.
enum class ScanPointKind {
    candidate,  // a candidate root of q
    axisPole,   // a pole on the axis (given)
    axisZero,   // a zero on the axis (given)
};

template <typename S>
struct Scan {
    struct Point {
        S x = 0;
        ScanPointKind kind = ScanPointKind::candidate;
        int order = 0;  // of an axis pole or zero
    };
    std::vector<Point> points;  // increasing x
    std::vector<S> tests;       // one per piece: points.size() + 1
    std::vector<int> signs;
};

template <typename S, typename SignAt>
Scan<S> scanSigns(const Bounded<S>& q, const std::vector<AxisRoot<S>>& poles,
                  const std::vector<AxisRoot<S>>& zeros, SignAt signAt, int signNearZero,
                  int signNearInfinity) {
    Scan<S> scan;
    const Bounded<S> reduced = withoutPowerOfX(q);
    for (const auto& z : roots(reduced.value))
        if (z.real() > 0 && std::fabs(z.imag()) <= z.real()) scan.points.push_back({z.real(), ScanPointKind::candidate, 0});
    for (const auto& p : poles) scan.points.push_back({p.w, ScanPointKind::axisPole, p.order});
    for (const auto& z : zeros) scan.points.push_back({z.w, ScanPointKind::axisZero, z.order});
    std::sort(scan.points.begin(), scan.points.end(),
              [](const auto& a, const auto& b) { return a.x < b.x; });
    const size_t n = scan.points.size();
    for (size_t i = 0; i <= n; ++i) {
        S t;
        if (n == 0) t = 1;
        else if (i == 0) t = scan.points[0].x / 2;
        else if (i == n) t = scan.points[n - 1].x * 2;
        else t = (scan.points[i - 1].x + scan.points[i].x) / 2;
        scan.tests.push_back(t);
        scan.signs.push_back(i == 0 ? signNearZero : (i == n ? signNearInfinity : signAt(t)));
    }
    return scan;
}

// Sign of q near 0+ (its lowest coefficient) and near +oo (its highest).
template <typename S>
int lowestSign(const Bounded<S>& q) {
    return q.value.empty() ? 0 : signOf(q.value[static_cast<size_t>(lowestNonZero(q.value))]);
}

template <typename S>
int highestSign(const Bounded<S>& q) {
    return q.value.empty() ? 0 : signOf(q.value.back());
}

// Bisection for a sign change between lo and hi, where the sign at lo is
// signLo; a point whose sign rounding hides counts as beyond the change.
template <typename S, typename SignAt>
S bisect(SignAt signAt, S lo, S hi, int signLo) {
    for (int i = 0; i < 200; ++i) {
        const S mid = (lo + hi) / 2;
        if (mid <= lo || mid >= hi) break;
        if (signAt(mid) == signLo) lo = mid;
        else hi = mid;
    }
    return (lo + hi) / 2;
}


template <typename S>
struct SignChange {
    S x = 0;
    int after = 0;  // the sign beyond x
};

// The sign changes on 0 < x < oo of the function whose expanded form is q
// and whose trusted sign signAt gives (plainSignAt: the computed sign, for
// the bisection).
template <typename S, typename SignAt, typename PlainSignAt>
std::vector<SignChange<S>> positiveSignChanges(const Bounded<S>& q, SignAt signAt, PlainSignAt plainSignAt) {
    std::vector<SignChange<S>> found;
    const Scan<S> scan = scanSigns(q, {}, {}, signAt, lowestSign(q), highestSign(q));
    size_t last = 0;
    for (size_t j = 1; j < scan.signs.size(); ++j) {
        if (scan.signs[j] == 0) continue;
        if (scan.signs[j] != scan.signs[last])
            found.push_back({bisect(plainSignAt, scan.tests[last], scan.tests[j], scan.signs[last]), scan.signs[j]});
        last = j;
    }
    return found;
}

template <typename S>
std::vector<SignChange<S>> positiveSignChanges(const Bounded<S>& q) {
    return positiveSignChanges(q, [&](S t) { return reliableSign(q, t); },
                               [&](S t) { return signOf(evaluate(q.value, t)); });
}

}  // namespace koru::polynomial
