#include "analysis/frequency_response.h"

#include <cmath>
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

std::optional<double> principalPhase(const std::vector<double>& numerator,
                                     const std::vector<double>& denominator, double w) {
    const RationalValue<double> h = rationalAt<double>(numerator, denominator, {0.0, w});
    if (h.status != RationalStatus::ok) {
        return std::nullopt;
    }
    return std::arg(h.value) * kDegrees;
}

// The phase nearest to `target` among principal + k * 360.
double nearestTurn(double principal, double target) {
    return principal + 360.0 * std::round((target - principal) / 360.0);
}

// The change of the continuous phase from w1 (phase p1) to w2 (phase p2):
// the wrapped difference where it is small, otherwise the sum over the two
// halves of the interval (halved geometrically where both ends are
// positive), down to a depth where the phase cannot be followed any more
// (a zero on the axis between the points).
double phaseChange(const std::vector<double>& numerator, const std::vector<double>& denominator,
                   double w1, double p1, double w2, double p2, int depth) {
    const double d = wrappedDifference(p2, p1);
    if (std::abs(d) <= 30.0 || depth == 0) {
        return d;
    }
    const double mid = w1 > 0 && w2 > 0 ? std::sqrt(w1) * std::sqrt(w2) : 0.5 * (w1 + w2);
    const std::optional<double> pm = principalPhase(numerator, denominator, mid);
    if (!pm || mid <= std::min(w1, w2) || mid >= std::max(w1, w2)) {
        return d;
    }
    return phaseChange(numerator, denominator, w1, p1, mid, *pm, depth - 1) +
           phaseChange(numerator, denominator, mid, *pm, w2, p2, depth - 1);
}

// The change of the continuous phase from w1 to w2, followed over at least
// 64 steps so that several resonances between two points are each seen.
double sampledChange(const std::vector<double>& numerator, const std::vector<double>& denominator,
                     double w1, double p1, double w2, double p2) {
    constexpr int kSteps = 64;
    const bool geometric = w1 > 0 && w2 > 0;
    double change = 0;
    double wa = w1, pa = p1;
    for (int k = 1; k <= kSteps; ++k) {
        const double t = static_cast<double>(k) / kSteps;
        const double wb = k == kSteps ? w2 : geometric ? w1 * std::pow(w2 / w1, t) : w1 + (w2 - w1) * t;
        const std::optional<double> pb = k == kSteps ? std::optional<double>(p2)
                                                     : principalPhase(numerator, denominator, wb);
        if (!pb) {
            continue;  // a zero or pole exactly here: the next step spans it
        }
        change += phaseChange(numerator, denominator, wa, pa, wb, *pb, 40);
        wa = wb;
        pa = *pb;
    }
    return change;
}

// The continuous phase of H(jw) from its roots, when they reproduce H at
// this point to within 1E-6 relative: arg(N_lead/D_lead) + sum arg(jw - z)
// - sum arg(jw - p), each term continuous in w for a root off the axis.
std::optional<double> rootPhase(const RootLists& roots, const std::vector<double>& numerator,
                                const std::vector<double>& denominator, std::complex<double> h, double w) {
    if (roots.zeros.size() + 1 != numerator.size() || roots.poles.size() + 1 != denominator.size() ||
        numerator.back() == 0 || denominator.back() == 0) {
        return std::nullopt;
    }
    const std::complex<double> s(0, w);
    std::complex<double> product = numerator.back() / denominator.back();
    double phase = std::arg(product);
    for (const Root& z : roots.zeros) {
        const std::complex<double> f = s - std::complex<double>(z.re, z.im);
        product *= f;
        phase += std::arg(f);
    }
    for (const Root& p : roots.poles) {
        const std::complex<double> f = s - std::complex<double>(p.re, p.im);
        product /= f;
        phase -= std::arg(f);
    }
    if (!(std::abs(product / h - 1.0) < 1e-6)) {
        return std::nullopt;
    }
    return phase * kDegrees;
}

}  // namespace

FrequencyResponse computeFrequencyResponse(const std::vector<double>& numerator,
                                           const std::vector<double>& denominator,
                                           const std::vector<double>& frequencies,
                                           const RootLists& roots) {
    FrequencyResponse result;
    result.points.reserve(frequencies.size());
    std::optional<double> lastPhase, lastPrincipal;
    // Turns between the roots' phase and the phase reported (fixed by the
    // first point the roots describe).
    std::optional<double> rootOffset;
    double lastW = 0;
    for (const double w : frequencies) {
        ResponsePoint p;
        p.w = w;
        const RationalValue<double> h = rationalAt<double>(numerator, denominator, {0.0, w});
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
            double phase = principal;
            if (lastPhase) {
                phase = *lastPhase + sampledChange(numerator, denominator, lastW, *lastPrincipal, w, principal);
            }
            // The roots give the turn exactly where they describe H: the
            // phase keeps its principal value from H and takes the turn of
            // the roots' continuous phase.
            if (const auto fromRoots = rootPhase(roots, numerator, denominator, h.value, w)) {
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
            lastPrincipal = principal;
            lastW = w;
            break;
        }
        }
        result.points.push_back(std::move(p));
    }
    return result;
}

FrequencyResponse networkFunctionResponse(const NetworkFunction& function, const std::vector<double>& frequencies) {
    return computeFrequencyResponse(function.numerator, function.denominator, frequencies,
                                    {function.zeros, function.poles});
}

}  // namespace koru
