/*
 * Reduces a loop P = num/den, given by ascending coefficients, to its classic stability margins.
 * Crossings of the negative real axis become gain margins and those of the unit circle phase
 * margins, and the smallest in absolute size of each kind is remembered by index. A separate
 * polynomial search gives the distance to -1, and the Nyquist intervals give the closed-loop
 * verdict, each starting again from the same coefficients.
 */
#include "analysis/loop_margins.h"

#include <cmath>
#include <complex>
#include <limits>

#include "analysis/loop_crossings.h"
#include "analysis/nyquist_intervals.h"
#include "polynomial/polynomial.h"
#include "polynomial/sign_scan.h"

namespace koru {

namespace {

using namespace polynomial;

// The distance of P(jw) from -1. Where den vanishes at jw the quotient is not finite, so a caller
// has to test the result.
double distanceAt(const Poly<double>& num, const Poly<double>& den, double w) {
    const std::complex<double> s(0, w);
    return std::abs(evaluate(num, s) / evaluate(den, s) + 1.0);
}

// The least |1 + P(jw)|: at the ends or where d/du of |N + D|^2 / |D|^2
// (both polynomials in u = w^2) changes sign.
StabilityMargin leastDistance(const Poly<double>& num, const Poly<double>& den) {
    const double inf = std::numeric_limits<double>::infinity();
    Poly<double> sum(std::max(num.size(), den.size()), 0.0);
    for (size_t k = 0; k < num.size(); ++k) sum[k] += num[k];
    for (size_t k = 0; k < den.size(); ++k) sum[k] += den[k];
    trim(sum);
    Poly<double> d = den;
    trim(d);
    StabilityMargin best{0, inf};
    if (d.empty()) return best;
    // N + D cancels in every coefficient: P is -1 at every frequency.
    if (sum.empty()) return StabilityMargin{0, 0};
    // w = 0 and w -> oo.
    const double atZero = distanceAt(num, den, 0);
    // A root of D at 0 gives no finite distance; a NaN kept in best would make every later
    // comparison false.
    if (std::isfinite(atZero)) best = {0, atZero};
    if (sum.size() <= d.size()) {
        const double atInfinity = sum.size() < d.size() ? 1.0 : std::fabs(sum.back() / d.back());
        if (atInfinity < best.distance) best = {inf, atInfinity};
    }
    const Bounded<double> u = squareMagnitudeInU(sum);
    const Bounded<double> v = squareMagnitudeInU(d);
    const Poly<double> du = derivative(u.value);
    const Poly<double> dv = derivative(v.value);
    // h = u'v - uv' is the numerator of (u/v)'. Its denominator v^2 is never negative, so the sign
    // of h alone tells whether the distance rises or falls.
    Bounded<double> h;
    const Poly<double> a = multiply(du, v.value);
    const Poly<double> b = multiply(u.value, dv);
    const Poly<double> am = multiply(derivative(u.magnitude), v.magnitude);
    const Poly<double> bm = multiply(u.magnitude, derivative(v.magnitude));
    const size_t size = std::max(a.size(), b.size());
    h.value.assign(size, 0.0);
    h.magnitude.assign(size, 0.0);
    for (size_t k = 0; k < a.size(); ++k) {
        h.value[k] += a[k];
        h.magnitude[k] += am[k];
    }
    for (size_t k = 0; k < b.size(); ++k) {
        h.value[k] -= b[k];
        // Added although the values subtract: the magnitudes must still measure the terms after
        // these cancel.
        h.magnitude[k] += bm[k];
    }
    dropResidue(h);
    if (h.value.empty()) return best;
    for (const SignChange<double>& change : positiveSignChanges(h)) {
        if (change.after <= 0) continue;  // a maximum
        const double w = std::sqrt(change.x);
        const double dist = distanceAt(num, den, w);
        if (dist < best.distance) best = {w, dist};
    }
    return best;
}

}  // namespace

// The pointer leads into m's own vector, so it lasts no longer than m; null when there is no gain
// margin.
const GainMargin* nearestGainMargin(const ClassicMargins& m) {
    return m.nearestGain < 0 ? nullptr : &m.gain[size_t(m.nearestGain)];
}

const PhaseMargin* nearestPhaseMargin(const ClassicMargins& m) {
    return m.nearestPhase < 0 ? nullptr : &m.phase[size_t(m.nearestPhase)];
}

ClassicMargins classicMargins(const std::vector<double>& num, const std::vector<double>& den) {
    ClassicMargins out;
    const LoopCrossings x = findLoopCrossings(num, den);
    // P(0) < 0: the curve crosses the negative real axis at w = 0 itself
    // (it is symmetric there), a gain margin like any other crossing:
    // (s - 1)/((s + 1)(s + 2)) closes stably up to K = 2.
    if (!x.degenerate && std::isfinite(x.valueAtZero) && x.valueAtZero < 0)
        out.gain.push_back({0.0, x.valueAtZero, -20.0 * std::log10(-x.valueAtZero)});
    // A value of -0.5 gives +6.02 dB, one of -2 gives -6.02 dB.
    for (const RealAxisCrossing& r : x.realAxis)
        if (r.kind == AxisPass::finite && r.value < 0)
            out.gain.push_back({r.w, r.value, -20.0 * std::log10(-r.value)});
    for (const UnitCircleCrossing& u : x.unitCircle) {
        // Brings the margin into (-180, 180]: a phase of -135 gives 45, while 170 gives 350 and so
        // -10.
        double margin = 180.0 + u.phaseDeg;
        if (margin > 180.0) margin -= 360.0;
        out.phase.push_back({u.w, u.phaseDeg, margin});
    }
    // Compared by absolute size, so -3 dB is nearer than 6 dB; among equals the first stays.
    for (size_t i = 0; i < out.gain.size(); ++i)
        if (out.nearestGain < 0 || std::abs(out.gain[i].marginDb) < std::abs(out.gain[size_t(out.nearestGain)].marginDb))
            out.nearestGain = int(i);
    for (size_t i = 0; i < out.phase.size(); ++i)
        if (out.nearestPhase < 0 ||
            std::abs(out.phase[i].marginDeg) < std::abs(out.phase[size_t(out.nearestPhase)].marginDeg))
            out.nearestPhase = int(i);
    out.vector = leastDistance(num, den);
    const LoopCriterion c = nyquistIntervals(num, den);
    for (const CriterionInterval& r : c.intervals) {
        if (r.invKFrom > -1.0 && r.invKTo < -1.0) {
            out.closedLoopStable = r.stable;
            out.closedLoopRhpPoles = r.closedLoopRhpPoles;
        } else if (r.invKTo == -1.0) {
            out.closedLoopStable = false;  // -1 on the curve: a closed-loop pole on the axis
            out.closedLoopRhpPoles = -1;
        }
    }
    return out;
}

}  // namespace koru
