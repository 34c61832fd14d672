#include "analysis/loop_study.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "polynomial/polynomial.h"
#include "polynomial/aberth_roots.h"
#include "polynomial/common_factors.h"
#include "polynomial/sign_scan.h"

namespace koru {

namespace {

using namespace polynomial;

// A root counts as on the frequency axis when its real part is below this
// fraction of its size (light damping down to 1E-6 stays off the axis; a
// double root on the axis, split by rounding, stays on it).
constexpr double axisTolerance = 3e-7;
// Roots on the axis within this (relative) of each other are one multiple root.
constexpr double clusterTolerance = 1e-5;

template <typename S>
using Complex = std::complex<S>;

// A root pair +-j w0 of multiplicity `order`.

template <typename S>
struct Split {
    Poly<S> rest;                     // the polynomial without its axis roots
    std::vector<AxisRoot<S>> axis;    // w0 > 0, increasing
    int axisOrder = 0;                // sum of the orders
};

template <typename S>
bool onAxis(const Complex<S>& z) {
    return std::fabs(z.real()) <= S(axisTolerance) * std::abs(z);
}

// Divides the roots on the axis out of p (no roots at the origin left).
template <typename S>
Split<S> splitAxisRoots(const Poly<S>& p, const std::vector<Complex<S>>& roots) {
    std::vector<S> upper;
    for (const auto& z : roots)
        if (z.imag() > 0 && onAxis(z)) upper.push_back(std::abs(z));
    std::sort(upper.begin(), upper.end());
    Split<S> out;
    out.rest = p;
    for (size_t i = 0; i < upper.size();) {
        size_t j = i + 1;
        S sum = upper[i];
        while (j < upper.size() && upper[j] - upper[i] <= S(clusterTolerance) * upper[i]) sum += upper[j++];
        const int order = static_cast<int>(j - i);
        const S w = sum / S(order);
        for (int k = 0; k < order; ++k) out.rest = stableQuotient(out.rest, Poly<S>{w * w, S(0), S(1)});
        out.axis.push_back(AxisRoot<S>{w, order});
        out.axisOrder += order;
        i = j;
    }
    return out;
}

// sign of prod (w0^2 - t^2)^order: the real value of the axis factors at jt.
template <typename S>
int axisFactorSign(const std::vector<AxisRoot<S>>& axis, S t) {
    int sign = 1;
    for (const auto& a : axis)
        if ((a.order & 1) && t > a.w) sign = -sign;
    return sign;
}

template <typename S>
int signAtInfinity(const std::vector<AxisRoot<S>>& axis) {
    int order = 0;
    for (const auto& a : axis) order += a.order;
    return (order & 1) ? -1 : 1;
}

// j^k as (re, im).
std::pair<int, int> powerOfJ(int k) {
    switch (((k % 4) + 4) % 4) {
        case 0: return {1, 0};
        case 1: return {0, 1};
        case 2: return {-1, 0};
        default: return {0, -1};
    }
}

// j^e a(jw) conj(b(jw)) as real and imaginary polynomials in w.
template <typename S>
std::pair<Bounded<S>, Bounded<S>> productOnAxis(const Poly<S>& a, const Poly<S>& b, int e) {
    const size_t size = a.empty() || b.empty() ? 0 : a.size() + b.size() - 1;
    Bounded<S> re{Poly<S>(size, S(0)), Poly<S>(size, S(0))};
    Bounded<S> im = re;
    for (size_t l = 0; l < a.size(); ++l) {
        for (size_t m = 0; m < b.size(); ++m) {
            const S t = a[l] * b[m];
            const auto [jr, ji] = powerOfJ(e + static_cast<int>(l) - static_cast<int>(m));
            if (jr != 0) {
                re.value[l + m] += S(jr) * t;
                re.magnitude[l + m] += std::fabs(t);
            } else {
                im.value[l + m] += S(ji) * t;
                im.magnitude[l + m] += std::fabs(t);
            }
        }
    }
    dropResidue(re);
    dropResidue(im);
    return {re, im};
}

template <typename S>
Poly<S> shifted(const Poly<S>& p, int k) {
    Poly<S> out(static_cast<size_t>(k), S(0));
    out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Representative angle (degrees) of a side: the centre of its quadrant or
// half axis.
int sideAngle(int imSign, int reSign) {
    return static_cast<int>(std::lround(std::atan2(double(imSign), double(reSign)) * 180.0 / M_PI));
}

// The multiples of 180 degrees strictly inside an arc that turns clockwise
// by 180 p from the side (imB, reB) to the side (imA, reA), largest first.
std::vector<int> arcAxisAngles(int imB, int reB, int imA, int reA, int p) {
    const int start = sideAngle(imB, reB);
    const int target = start - 180 * p;
    int end = sideAngle(imA, reA);
    while (end - target > 180) end -= 360;
    while (target - end > 180) end += 360;
    std::vector<int> angles;
    int a = static_cast<int>(std::floor(start / 180.0)) * 180;
    if (a == start) a -= 180;
    for (; a > end; a -= 180) angles.push_back(a);
    return angles;
}

bool isPositiveAxis(int angle) { return ((angle % 360) + 360) % 360 == 0; }

// Passes of the vertical through 1/K by an arc of a curve on the real axis
// that starts at angle `start` (0 or 180) and turns clockwise by 180 p.
// `bothHalves`: passes at -90 count too (the mirror arc of a pole at -j w0
// passes the upward ray there).
int verticalPasses(int start, int p, bool bothHalves) {
    int count = 0;
    for (int a = start - 90; a > start - 180 * p; a -= 180) {
        const bool up = ((a % 360) + 360) % 360 == 90;
        if (up || bothHalves) ++count;
    }
    return count;
}

template <typename S>
Complex<S> onAxis(const Poly<S>& p, S w) {
    return evaluate(p, Complex<S>(0, w));
}

// p(jw) with the rounding bound of its evaluation.
template <typename S>
struct AxisValue {
    Complex<S> value;
    S bound = 0;
};

template <typename S>
AxisValue<S> onAxisBounded(const Poly<S>& p, S w) {
    S magnitude = 0;
    for (size_t k = p.size(); k-- > 0;) magnitude = magnitude * w + std::fabs(p[k]);
    return {onAxis(p, w), S(8) * S(p.size() + 2) * unitRoundoff<S>() * magnitude};
}

// The sign of Im(j^e a(jw) conj b(jw)) from the values of a and b (far
// better conditioned near a root of b than the expanded product), 0 where
// rounding hides it; untrusted, the plain sign of the computed value (for
// the bisection inside a bracket whose ends are trusted).
template <typename S>
int imaginarySign(const Poly<S>& a, const Poly<S>& b, int e, S w, bool trusted = true) {
    const AxisValue<S> x = onAxisBounded(a, w);
    const AxisValue<S> y = onAxisBounded(b, w);
    const auto [jr, ji] = powerOfJ(e);
    const Complex<S> v = Complex<S>(S(jr), S(ji)) * x.value * std::conj(y.value);
    const S bound = !trusted ? S(0)
                             : S(4) * (x.bound * std::abs(y.value) + std::abs(x.value) * y.bound + x.bound * y.bound) +
                                   S(8) * unitRoundoff<S>() * std::abs(v);
    return v.imag() > bound ? 1 : (v.imag() < -bound ? -1 : 0);
}

// The sign of |a(jw)|^2 - |b(jw)|^2 from the values, 0 where rounding hides it.
template <typename S>
int magnitudeSign(const Poly<S>& a, const Poly<S>& b, S w, bool trusted = true) {
    const AxisValue<S> x = onAxisBounded(a, w);
    const AxisValue<S> y = onAxisBounded(b, w);
    const S ax = std::abs(x.value);
    const S ay = std::abs(y.value);
    const S bound = !trusted ? S(0) : S(4) * (x.bound + y.bound) + S(8) * unitRoundoff<S>() * std::max(ax, ay);
    return ax - ay > bound ? 1 : (ax - ay < -bound ? -1 : 0);
}

// N and D as the phases see them: trimmed, with their lowest powers of s
// (the ones common to both taken off) and their degrees.
template <typename S>
struct Loop {
    Poly<S> num;
    Poly<S> den;
    int i = 0;  // lowest power of N beyond the common ones
    int k = 0;  // lowest power of D beyond the common ones
    int n = 0;  // degree of N
    int m = 0;  // degree of D
};

// No numbers to work with (a coefficient not finite), or N = 0 or D = 0:
// no curve.
template <typename S>
LoopStudy degenerateLoop(const Poly<S>& den, bool finite) {
    LoopStudy out;
    out.crossings.degenerate = true;
    if (finite && !den.empty()) {
        for (const auto& z : roots(den))
            if (!onAxis(z) && z.real() > 0) ++out.openLoopRhpPoles;
        out.contributions.push_back({0.0, 0});
    } else {
        out.commonAxisRoot = true;
    }
    return out;
}

// The ends, from the coefficients as they stand.
struct Ends {
    double valueAtZero = 0;
    double valueAtInfinity = 0;
    bool zeroFromNegativeSide = false;
};

template <typename S>
Ends curveEnds(const Poly<S>& num, const Poly<S>& den) {
    const double inf = std::numeric_limits<double>::infinity();
    const int i = lowestNonZero(num);
    const int k = lowestNonZero(den);
    const int n = degree(num);
    const int m = degree(den);
    Ends out;
    out.valueAtZero = i > k ? 0.0 : (i < k ? inf : double(num[size_t(i)] / den[size_t(k)]));
    out.valueAtInfinity = n < m ? 0.0 : (n > m ? inf : double(num.back() / den.back()));
    out.zeroFromNegativeSide = n < m && num.back() * den.back() < 0;
    return out;
}

// N and D without their powers of s and their common factors, and their
// axis roots split off.
template <typename S>
struct Reduced {
    Poly<S> numerator;    // N without its powers of s and the common factors
    Poly<S> denominator;  // D likewise
    Split<S> zeros;
    Split<S> poles;
    int openLoopRhpPoles = 0;
    bool commonAxisRoot = false;  // a common factor on the axis (or at the origin)
};

template <typename S>
Reduced<S> reduceLoop(const Loop<S>& loop, bool commonPowerOfS) {
    Reduced<S> out;
    out.commonAxisRoot = commonPowerOfS;
    Poly<S> n0 = withoutPowerOfX(loop.num);
    Poly<S> d0 = withoutPowerOfX(loop.den);
    std::vector<Complex<S>> zeroRoots = roots(n0);
    std::vector<Complex<S>> poleRoots = roots(d0);
    for (const auto& z : poleRoots)
        if (!onAxis(z) && z.real() > 0) ++out.openLoopRhpPoles;

    // Factors common to N and D: divided out of both.
    const CommonRoots shared = findCommonRoots(zeroRoots, poleRoots, S(axisTolerance));
    for (const auto& [a, b] : shared.pairs) {
        const Complex<S> z = zeroRoots[a];
        const Complex<S> p = poleRoots[b];
        if (onAxis(z)) out.commonAxisRoot = true;
        if (std::fabs(z.imag()) <= S(axisTolerance) * std::abs(z) && !onAxis(z)) {
            const S r = (z.real() + p.real()) / 2;
            n0 = stableQuotient(n0, Poly<S>{-r, S(1)});
            d0 = stableQuotient(d0, Poly<S>{-r, S(1)});
        } else if (z.imag() == 0) {
            n0 = stableQuotient(n0, Poly<S>{-z.real(), S(1)});
            d0 = stableQuotient(d0, Poly<S>{-z.real(), S(1)});
        } else {
            const Complex<S> r = (z + p) / S(2);
            const Poly<S> f{std::norm(r), S(-2) * r.real(), S(1)};
            n0 = stableQuotient(n0, f);
            d0 = stableQuotient(d0, f);
        }
    }
    std::vector<Complex<S>> restZeros, restPoles;
    for (size_t a = 0; a < zeroRoots.size(); ++a)
        if (!shared.zeroUsed[a]) restZeros.push_back(zeroRoots[a]);
    for (size_t b = 0; b < poleRoots.size(); ++b)
        if (!shared.poleUsed[b]) restPoles.push_back(poleRoots[b]);
    out.zeros = splitAxisRoots(n0, restZeros);
    out.poles = splitAxisRoots(d0, restPoles);
    out.numerator = std::move(n0);
    out.denominator = std::move(d0);
    return out;
}

// Unit circle: sign changes of |N|^2 - |D|^2 in u = w^2.
struct UnitCirclePart {
    std::vector<UnitCircleCrossing> crossings;
    bool everywhere = false;
};

template <typename S>
UnitCirclePart unitCircleCrossings(const Loop<S>& loop, const Reduced<S>& reduced) {
    UnitCirclePart out;
    const Poly<S> numR = shifted(reduced.numerator, loop.i);
    const Poly<S> denR = shifted(reduced.denominator, loop.k);
    Bounded<S> mu = squareMagnitudeInU(numR);
    const Bounded<S> du = squareMagnitudeInU(denR);
    const size_t size = std::max(mu.value.size(), du.value.size());
    mu.value.resize(size, S(0));
    mu.magnitude.resize(size, S(0));
    for (size_t q = 0; q < du.value.size(); ++q) {
        mu.value[q] -= du.value[q];
        mu.magnitude[q] += du.magnitude[q];
    }
    dropResidue(mu);
    if (mu.value.empty()) {
        out.everywhere = true;
        return out;
    }
    auto signAt = [&](S u) { return magnitudeSign(loop.num, loop.den, std::sqrt(u)); };
    auto plainSignAt = [&](S u) { return magnitudeSign(loop.num, loop.den, std::sqrt(u), false); };
    for (const SignChange<S>& change : positiveSignChanges(mu, signAt, plainSignAt)) {
        const S w = std::sqrt(change.x);
        const Complex<S> p = onAxis(loop.num, w) / onAxis(loop.den, w);
        double phase = double(std::arg(p)) * 180.0 / M_PI;
        if (phase <= -180.0) phase += 360.0;
        out.crossings.push_back({double(w), phase, change.after});
    }
    return out;
}

// The sign of the axis factors (poles and zeros on the axis) at jt and
// near w -> oo.
template <typename S>
struct AxisFactors {
    const Reduced<S>& reduced;
    int at(S t) const { return axisFactorSign(reduced.poles.axis, t) * axisFactorSign(reduced.zeros.axis, t); }
    int atInfinity() const { return signAtInfinity(reduced.poles.axis) * signAtInfinity(reduced.zeros.axis); }
};

// Re and Im of j^e N1(jw) conj D1(jw), the parts without the axis factors.
template <typename S>
std::pair<Bounded<S>, Bounded<S>> curveParts(const Loop<S>& loop, const Reduced<S>& reduced) {
    return productOnAxis(reduced.zeros.rest, reduced.poles.rest, loop.i - loop.k);
}

// Real axis, for a curve that is not real everywhere: its passes, the
// points that count for every 1/K below them, and the arcs of infinite
// radius that pass the positive axis.
struct RealAxisPart {
    std::vector<RealAxisCrossing> passes;
    std::vector<AxisContribution> contributions;
    int arcEncirclements = 0;
};

template <typename S>
RealAxisPart realAxisCrossings(const Loop<S>& loop, const Reduced<S>& reduced, const Ends& ends,
                               const Bounded<S>& qr, const Bounded<S>& qi) {
    const double inf = std::numeric_limits<double>::infinity();
    const AxisFactors<S> factors{reduced};
    RealAxisPart out;
    const int imNearZero = lowestSign(qi);
    const int reNearZero = lowestSign(qr);
    const int imNearInfinity = highestSign(qi) * factors.atInfinity();
    const int reNearInfinity = highestSign(qr) * factors.atInfinity();
    // Signs from the values of N and D as they stand: no rounding of a
    // division enters them.
    auto imSignAt = [&](S t) { return imaginarySign(loop.num, loop.den, 0, t); };
    const Scan<S> scan = scanSigns(qi, reduced.poles.axis, reduced.zeros.axis, imSignAt, imNearZero, imNearInfinity);
    auto reSign = [&](size_t piece) {
        if (piece == 0) return reNearZero;
        if (piece + 1 == scan.tests.size()) return reNearInfinity;
        return reliableSign(qr, scan.tests[piece]) * factors.at(scan.tests[piece]);
    };
    size_t last = 0;
    for (size_t j = 1; j < scan.signs.size(); ++j) {
        if (scan.signs[j] == 0) continue;
        const int before = scan.signs[last];
        const int after = scan.signs[j];
        // The points between the pieces `last` and `j`.
        const typename Scan<S>::Point* pole = nullptr;
        const typename Scan<S>::Point* zero = nullptr;
        int poleOrder = 0;
        for (size_t q = last; q < j; ++q) {
            const auto& pt = scan.points[q];
            if (pt.kind == ScanPointKind::axisPole) {
                if (!pole) pole = &pt;
                poleOrder += pt.order;
            } else if (pt.kind == ScanPointKind::axisZero && !zero) {
                zero = &pt;
            }
        }
        if (pole) {
            for (int angle : arcAxisAngles(before, reSign(last), after, reSign(j), poleOrder)) {
                const bool positive = isPositiveAxis(angle);
                out.passes.push_back({double(pole->x), positive ? inf : -inf, AxisPass::infinite, 0});
                if (positive) out.arcEncirclements += 2;
            }
        } else if (before != after) {
            if (zero) {
                out.passes.push_back({double(zero->x), 0.0, AxisPass::origin, after});
                out.contributions.push_back({0.0, -2 * after});
            } else {
                auto plainSignAt = [&](S t) { return imaginarySign(loop.num, loop.den, 0, t, false); };
                const S w = bisect(plainSignAt, scan.tests[last], scan.tests[j], before);
                const double v = double((onAxis(loop.num, w) / onAxis(loop.den, w)).real());
                if (!std::isnan(v)) {
                    out.passes.push_back({double(w), v, AxisPass::finite, after});
                    out.contributions.push_back({v, -2 * after});
                }
            }
        }
        last = j;
    }
    // The origin: an arc for poles there, else the point P(0).
    if (loop.k > loop.i) {
        for (int angle : arcAxisAngles(-imNearZero, reNearZero, imNearZero, reNearZero, loop.k - loop.i))
            if (isPositiveAxis(angle)) ++out.arcEncirclements;
    } else {
        out.contributions.push_back({ends.valueAtZero, -imNearZero});
    }
    if (loop.n > loop.m) {
        for (int angle :
             arcAxisAngles(imNearInfinity, reNearInfinity, -imNearInfinity, reNearInfinity, loop.n - loop.m))
            if (isPositiveAxis(angle)) ++out.arcEncirclements;
    } else {
        out.contributions.push_back({ends.valueAtInfinity, imNearInfinity});
    }
    return out;
}

// P(jw) real at every frequency: f(w) = U(w)/V(w) with U = w^e+ B Qr and
// V = w^e- A |D1|^2; the axis cut at its extreme values into intervals the
// curve covers or leaves free, and the arcs counted on the vertical through
// 1/K.
struct RealCurvePart {
    std::vector<double> bounds;
    std::vector<bool> covered;
    int arcEncirclements = 0;
};

template <typename S>
RealCurvePart realCurve(const Loop<S>& loop, const Reduced<S>& reduced, const Ends& ends, const Bounded<S>& qr) {
    const double inf = std::numeric_limits<double>::infinity();
    const AxisFactors<S> factors{reduced};
    const int e = loop.i - loop.k;
    RealCurvePart out;
    Poly<S> b{S(1)};
    for (const auto& z : reduced.zeros.axis)
        for (int q = 0; q < z.order; ++q) b = multiply(b, Poly<S>{z.w * z.w, S(0), S(-1)});
    Poly<S> a{S(1)};
    for (const auto& p : reduced.poles.axis)
        for (int q = 0; q < p.order; ++q) a = multiply(a, Poly<S>{p.w * p.w, S(0), S(-1)});
    const Bounded<S> d1 = squareMagnitudeInU(reduced.poles.rest);
    Poly<S> d1w;  // |D1(jw)|^2 as a polynomial in w
    for (size_t q = 0; q < d1.value.size(); ++q) {
        d1w.push_back(d1.value[q]);
        if (q + 1 < d1.value.size()) d1w.push_back(S(0));
    }
    const Poly<S> u = shifted(multiply(b, qr.value), std::max(e, 0));
    const Poly<S> v = shifted(multiply(a, d1w), std::max(-e, 0));
    auto bounded = [](const Poly<S>& p) {
        Bounded<S> r{p, Poly<S>(p.size())};
        for (size_t q = 0; q < p.size(); ++q) r.magnitude[q] = std::fabs(p[q]) * S(64);
        return r;
    };
    std::vector<double> values{inf, -inf};
    if (std::isfinite(ends.valueAtZero)) values.push_back(ends.valueAtZero);
    if (std::isfinite(ends.valueAtInfinity)) values.push_back(ends.valueAtInfinity);
    {
        Poly<S> h = multiply(derivative(u), v);
        const Poly<S> uv = multiply(u, derivative(v));
        h.resize(std::max(h.size(), uv.size()), S(0));
        for (size_t q = 0; q < uv.size(); ++q) h[q] -= uv[q];
        Bounded<S> hb = bounded(h);
        dropResidue(hb);
        for (const SignChange<S>& change : positiveSignChanges(hb)) {
            const S w = change.x;
            const S f = evaluate(u, w) / evaluate(v, w);
            if (std::isfinite(double(f))) values.push_back(double(f));
        }
    }
    std::sort(values.begin(), values.end(), std::greater<double>());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    out.bounds = values;
    for (size_t q = 0; q + 1 < values.size(); ++q) {
        const double hi = values[q];
        const double lo = values[q + 1];
        double sample;
        if (std::isinf(hi) && std::isinf(lo)) sample = 1.0;
        else if (std::isinf(hi)) sample = lo + 1 + std::fabs(lo);
        else if (std::isinf(lo)) sample = hi - 1 - std::fabs(hi);
        else sample = (hi + lo) / 2;
        Poly<S> eq = u;
        eq.resize(std::max(u.size(), v.size()), S(0));
        for (size_t t = 0; t < v.size(); ++t) eq[t] -= S(sample) * v[t];
        Bounded<S> eb = bounded(eq);
        dropResidue(eb);
        out.covered.push_back(eb.value.empty() || !positiveSignChanges(eb).empty());
    }
    // Arcs, counted on the vertical through 1/K.
    const int reNearZero = lowestSign(qr);
    const int reNearInfinity = highestSign(qr) * factors.atInfinity();
    if (loop.k > loop.i) out.arcEncirclements += verticalPasses(reNearZero > 0 ? 0 : 180, loop.k - loop.i, false);
    if (loop.n > loop.m) out.arcEncirclements += verticalPasses(reNearInfinity > 0 ? 0 : 180, loop.n - loop.m, false);
    if (!reduced.poles.axis.empty()) {
        auto reSignAt = [&](S t) { return reliableSign(qr, t) * factors.at(t); };
        const Scan<S> scan = scanSigns(qr, reduced.poles.axis, reduced.zeros.axis, reSignAt, reNearZero, reNearInfinity);
        for (size_t q = 0; q < scan.points.size(); ++q) {
            if (scan.points[q].kind != ScanPointKind::axisPole) continue;
            size_t before = q;
            while (before > 0 && scan.signs[before] == 0) --before;
            out.arcEncirclements += verticalPasses(scan.signs[before] > 0 ? 0 : 180, scan.points[q].order, true);
        }
    }
    return out;
}

template <typename S>
LoopStudy study(const std::vector<double>& numD, const std::vector<double>& denD) {
    Loop<S> loop{Poly<S>(numD.begin(), numD.end()), Poly<S>(denD.begin(), denD.end())};
    trim(loop.num);
    trim(loop.den);
    auto finite = [](const Poly<S>& p) {
        return std::all_of(p.begin(), p.end(), [](S v) { return std::isfinite(double(v)); });
    };
    const bool allFinite = finite(loop.num) && finite(loop.den);
    if (!allFinite || loop.den.empty() || loop.num.empty()) return degenerateLoop(loop.den, allFinite);

    LoopStudy out;
    LoopCrossings& c = out.crossings;
    const Ends ends = curveEnds(loop.num, loop.den);
    c.valueAtZero = ends.valueAtZero;
    c.valueAtInfinity = ends.valueAtInfinity;
    out.zeroFromNegativeSide = ends.zeroFromNegativeSide;

    // Powers of s common to both are a closed-loop pole at the origin.
    loop.i = lowestNonZero(loop.num);
    loop.k = lowestNonZero(loop.den);
    loop.n = degree(loop.num);
    loop.m = degree(loop.den);
    const int common = std::min(loop.i, loop.k);
    loop.i -= common;
    loop.k -= common;
    const Reduced<S> reduced = reduceLoop(loop, common > 0);
    out.openLoopRhpPoles = reduced.openLoopRhpPoles;
    out.commonAxisRoot = reduced.commonAxisRoot;

    const UnitCirclePart unit = unitCircleCrossings(loop, reduced);
    c.unitCircle = unit.crossings;
    c.unitCircleEverywhere = unit.everywhere;

    const auto [qr, qi] = curveParts(loop, reduced);
    if (!qi.value.empty()) {
        RealAxisPart axis = realAxisCrossings(loop, reduced, ends, qr, qi);
        c.realAxis = std::move(axis.passes);
        out.contributions = std::move(axis.contributions);
        out.arcEncirclements = axis.arcEncirclements;
        return out;
    }
    c.realAxisEverywhere = true;
    RealCurvePart curve = realCurve(loop, reduced, ends, qr);
    out.bounds = std::move(curve.bounds);
    out.covered = std::move(curve.covered);
    out.arcEncirclements = curve.arcEncirclements;
    return out;
}

}  // namespace

template <typename Scalar>
LoopStudy studyLoop(const std::vector<double>& num, const std::vector<double>& den) {
    return study<Scalar>(num, den);
}

template LoopStudy studyLoop<double>(const std::vector<double>&, const std::vector<double>&);
template LoopStudy studyLoop<long double>(const std::vector<double>&, const std::vector<double>&);

template <typename Scalar>
LoopCrossings findLoopCrossingsAs(const std::vector<double>& num, const std::vector<double>& den) {
    return study<Scalar>(num, den).crossings;
}

template LoopCrossings findLoopCrossingsAs<double>(const std::vector<double>&, const std::vector<double>&);
template LoopCrossings findLoopCrossingsAs<long double>(const std::vector<double>&,
                                                        const std::vector<double>&);

}  // namespace koru
