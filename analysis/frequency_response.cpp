#include "analysis/frequency_response.h"

#include <cmath>
#include <deque>
#include <numbers>

#include "analysis/rational_value.h"

namespace koru {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// The difference a - b of two principal phases, brought into (-180, 180].
double wrappedDifference(double a, double b) {
    double d = std::remainder(a - b, 360.0);
    if (d <= -180.0) {
        d += 360.0;
    }
    return d;
}

// The phase nearest to `target` among principal + k * 360.
double nearestTurn(double principal, double target) {
    return principal + 360.0 * std::round((target - principal) / 360.0);
}

// Below this magnitude the phase of H is rounding noise: an interval with
// such an end is taken as its wrapped difference, without refinement.
constexpr double kNoiseMagnitude = 1e-150;

// The extra evaluations the refinement of one interval may spend.
constexpr int kRefinementBudget = 1024;

// The midpoint of an interval: geometric where both ends are positive.
double midpoint(double w1, double w2) {
    return w1 > 0 && w2 > 0 ? std::sqrt(w1) * std::sqrt(w2) : 0.5 * (w1 + w2);
}

// One end of an interval the slope-followed unwrapping looks at: the
// principal phase and its slope d(phase)/dw (degrees per unit of w).
struct SlopeEnd {
    double w, phase, slope;
    bool noisy;  // |H| below kNoiseMagnitude: its phase is not refined
};

std::optional<SlopeEnd> slopeEnd(const PointEvaluator& point, double w) {
    const RationalValue<double> h = point(w);
    if (h.status != RationalStatus::ok || !std::isfinite(h.logDerivative.real())) {
        return std::nullopt;
    }
    // d arg H(jw)/dw = Im(j H'/H) = Re(H'/H)
    return SlopeEnd{w, std::arg(h.value) * kDegrees, h.logDerivative.real() * kDegrees,
                    std::abs(h.value) < kNoiseMagnitude};
}

// The change of the continuous phase between two ends from their phases and
// slopes. The trapezoid of the slopes estimates the change; of the wrapped
// difference plus whole turns, the one nearest the estimate is taken where
// it lies within 30 degrees of it and the tangents at the two ends predict
// changes within 60 degrees of each other (the phase is nearly quadratic
// over the part). Any other part is halved (at its geometric midpoint),
// breadth first, within kRefinementBudget evaluations; a part left when it
// is spent, with a noisy end, or whose midpoint has no slope, takes the
// turn nearest its estimate. A smooth phase costs no evaluation at all, a
// resonance between the ends a few per halving towards it.
double slopeFollowedChange(const PointEvaluator& point, const SlopeEnd& first, const SlopeEnd& last,
                           std::size_t& evaluations) {
    std::deque<std::pair<SlopeEnd, SlopeEnd>> parts{{first, last}};
    double change = 0;
    int budget = kRefinementBudget;
    while (!parts.empty()) {
        const auto [a, b] = parts.front();
        parts.pop_front();
        const double h = b.w - a.w;
        const double estimate = 0.5 * h * (a.slope + b.slope);
        const double turn = nearestTurn(wrappedDifference(b.phase, a.phase), estimate);
        const bool consistent = std::abs(turn - estimate) <= 30.0 && std::abs(h * (b.slope - a.slope)) <= 60.0;
        const double mid = midpoint(a.w, b.w);
        if (consistent || a.noisy || b.noisy || budget == 0 || mid <= std::min(a.w, b.w) ||
            mid >= std::max(a.w, b.w)) {
            change += turn;
            continue;
        }
        --budget;
        ++evaluations;
        const std::optional<SlopeEnd> m = slopeEnd(point, mid);
        if (!m) {
            change += turn;
            continue;
        }
        parts.push_back({a, *m});
        parts.push_back({*m, b});
    }
    return change;
}

// The product of a running product `p` and a factor whose own phase change
// has the sign `sign` (+1, -1, or 0 for none): the product's continuous
// phase passes the negative real axis, up (turns + 1) where both phases
// were positive and the product's is now in the lower half plane (or on
// the positive axis, a change of a whole turn), down where both were
// negative (or the product's on the positive axis) and it is now in the
// upper half plane or on the negative axis. Each factor turns the product
// by at most 180 degrees, so no other passage is possible.
void turnWith(std::complex<double>& p, std::complex<double> factor, int sign, int& turns) {
    const std::complex<double> before = p;
    p = {before.real() * factor.real() - before.imag() * factor.imag(),
         before.real() * factor.imag() + before.imag() * factor.real()};
    if (sign > 0 && (before.imag() > 0 || (before.imag() == 0 && before.real() < 0)) &&
        (p.imag() < 0 || (p.imag() == 0 && p.real() > 0))) {
        ++turns;
    } else if (sign < 0 && (before.imag() < 0 || (before.imag() == 0 && before.real() > 0)) &&
               (p.imag() > 0 || (p.imag() == 0 && p.real() < 0))) {
        --turns;
    }
}

// The sign of arg(f) in (-180, 180].
int argumentSign(std::complex<double> f) {
    if (f.imag() != 0) return f.imag() > 0 ? 1 : -1;
    return f.real() < 0 ? 1 : 0;
}

// 1/f, scaled as Smith's division so that no square overflows.
std::complex<double> reciprocal(std::complex<double> f) {
    if (std::fabs(f.real()) >= std::fabs(f.imag())) {
        const double r = f.imag() / f.real(), d = f.real() + f.imag() * r;
        return {1 / d, -r / d};
    }
    const double r = f.real() / f.imag(), d = f.real() * r + f.imag();
    return {r / d, -1 / d};
}

// The continuous phase of H(jw) from its roots, when they reproduce H at
// this point to within 1E-6 relative: arg(N_lead/D_lead) + sum arg(jw - z)
// - sum arg(jw - p), each term continuous in w for a root off the axis.
// The sum is the phase of the product of the factors plus the whole turns
// it makes on the way (turnWith): one arctangent, not one a root.
std::optional<double> rootPhase(const RootLists& roots, const std::vector<double>& numerator,
                                const std::vector<double>& denominator, std::complex<double> h, double w) {
    if (roots.zeros.size() + 1 != numerator.size() || roots.poles.size() + 1 != denominator.size() ||
        numerator.back() == 0 || denominator.back() == 0) {
        return std::nullopt;
    }
    const std::complex<double> s(0, w);
    std::complex<double> product = numerator.back() / denominator.back();
    int turns = 0;
    for (const Root& z : roots.zeros) {
        const std::complex<double> f = s - std::complex<double>(z.re, z.im);
        turnWith(product, f, argumentSign(f), turns);
    }
    for (const Root& p : roots.poles) {
        const std::complex<double> f = s - std::complex<double>(p.re, p.im);
        turnWith(product, reciprocal(f), -argumentSign(f), turns);
    }
    if (!(std::abs(product / h - 1.0) < 1e-6)) {
        return std::nullopt;
    }
    return (std::arg(product) + 2 * std::numbers::pi * turns) * kDegrees;
}

}  // namespace

FrequencyResponse sweepFrequencyResponse(const PointEvaluator& point, const std::vector<double>& frequencies,
                                         const RootPhase& rootPhaseAt) {
    FrequencyResponse result;
    result.points.reserve(frequencies.size());
    std::optional<double> lastPhase;
    // Turns between the roots' phase and the phase reported (fixed by the
    // first point the roots describe).
    std::optional<double> rootOffset;
    SlopeEnd lastEnd{};
    for (const double w : frequencies) {
        ResponsePoint p;
        p.w = w;
        const RationalValue<double> h = point(w);
        switch (h.status) {
        case RationalStatus::pole:
            p.note = "pole on the frequency axis: |H| is infinite";
            break;
        case RationalStatus::undefined:
            p.note = "H has no value here (N = D = 0, or beyond double precision)";
            break;
        case RationalStatus::zero:
            p.value = h.value;
            p.magnitude = 0.0;
            p.note = "|H| = 0: no decibels, phase or group delay";
            break;
        case RationalStatus::ok: {
            p.value = h.value;
            const double magnitude = std::abs(h.value);
            p.magnitude = magnitude;
            p.db = 20.0 * std::log10(magnitude);
            const double principal = std::arg(h.value) * kDegrees;
            const double delay = -h.logDerivative.real();
            p.groupDelay = delay;
            const SlopeEnd end{w, principal, h.logDerivative.real() * kDegrees, magnitude < kNoiseMagnitude};
            // The roots give the turn exactly where they describe H: the
            // phase keeps its principal value from H and takes the turn of
            // the roots' continuous phase (then nothing need be followed).
            const std::optional<double> fromRoots = rootPhaseAt ? rootPhaseAt(h.value, w) : std::nullopt;
            double phase = principal;
            if (lastPhase && !(fromRoots && rootOffset)) {
                if (std::isfinite(end.slope) && std::isfinite(lastEnd.slope)) {
                    phase = *lastPhase + slopeFollowedChange(point, lastEnd, end, result.phaseEvaluations);
                } else {
                    phase = *lastPhase + wrappedDifference(principal, lastEnd.phase);
                }
            }
            if (fromRoots) {
                if (!rootOffset) {
                    rootOffset = 360.0 * std::round((phase - *fromRoots) / 360.0);
                }
                phase = nearestTurn(principal, *fromRoots + *rootOffset);
            }
            p.phaseDeg = phase;
            double wrapped = std::fmod(principal, 360.0);
            if (wrapped < 0) {
                wrapped += 360.0;
            }
            if (wrapped >= 360.0) {
                wrapped = 0;
            }
            p.phase360 = wrapped;
            lastPhase = phase;
            lastEnd = end;
            break;
        }
        }
        result.points.push_back(std::move(p));
    }
    return result;
}

FrequencyResponse computeFrequencyResponse(const std::vector<double>& numerator,
                                           const std::vector<double>& denominator,
                                           const std::vector<double>& frequencies,
                                           const RootLists& roots) {
    const auto point = [&](double w) { return rationalAt<double>(numerator, denominator, {0.0, w}); };
    const auto fromRoots = [&](std::complex<double> h, double w) {
        return rootPhase(roots, numerator, denominator, h, w);
    };
    return sweepFrequencyResponse(point, frequencies, fromRoots);
}

FrequencyResponse networkFunctionResponse(const NetworkFunction& function, const std::vector<double>& frequencies) {
    return computeFrequencyResponse(function.numerator, function.denominator, frequencies,
                                    {function.zeros, function.poles});
}

}  // namespace koru
