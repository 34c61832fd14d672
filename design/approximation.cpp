/*
 * Turns filter requirements into a transfer function in rad/s, together with the mask that
 * function is checked against. approximate rejects bad input first, so the formulas after it can
 * rely on positive, ordered edges and an attenuation above the ripple. It then takes the given
 * order or tries orders upward from 1. Both ways leave a prototype, an edge scale and the edges in
 * Hz, which one shared tail scales and transforms.
 */
#include "design/approximation.h"

#include <cmath>
#include <numbers>
#include <sstream>

#include "design/frequency_transform.h"
#include "design/prototype.h"
#include "platform/command_line.h"

namespace koru::design {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// The mask is met within this many dB (the rounding of the functions).
constexpr double kMaskSlackDb = 1e-9;

std::string hz(double f) {
    std::ostringstream out;
    out.precision(6);
    out << f << " Hz";
    return out.str();
}

// The list must hold one or two edges: f[0] is read unconditionally, so callers test for an empty
// list first.
std::string edges(const std::vector<double>& f) {
    return f.size() == 1 ? hz(f[0]) : hz(f[0]) + " ... " + hz(f[1]);
}

// Empty lists pass here, because which ones are required depends on the order and is decided in
// approximate. The count is checked before the switch reads p[1] or s[1], which exist for the band
// types alone.
void checkEdges(const FilterRequirements& wanted) {
    const size_t count = isBand(wanted.type) ? 2 : 1;
    const std::string form = count == 2 ? "LO,HI" : "HZ";
    for (const auto& [name, list] : {std::pair{"--pass", &wanted.passHz}, std::pair{"--stop", &wanted.stopHz}}) {
        if (list->empty()) continue;
        if (list->size() != count)
            throw UsageError(std::string(name) + " of a " + std::string(typeName(wanted.type)) + " is " + form);
        // Written as !(f > 0) so that NaN is refused along with zero and negative values.
        for (double f : *list)
            if (!(f > 0) || !std::isfinite(f)) throw UsageError(std::string(name) + " needs frequencies above 0 Hz");
        if (count == 2 && !((*list)[0] < (*list)[1]))
            throw UsageError(std::string(name) + " LO,HI needs LO below HI");
    }
    if (wanted.passHz.empty() || wanted.stopHz.empty()) return;
    const double* p = wanted.passHz.data();
    const double* s = wanted.stopHz.data();
    switch (wanted.type) {
    case FilterType::lowpass:
        if (!(p[0] < s[0])) throw UsageError("a lowpass needs --pass below --stop");
        break;
    case FilterType::highpass:
        if (!(s[0] < p[0])) throw UsageError("a highpass needs --stop below --pass");
        break;
    case FilterType::bandpass:
        if (!(s[0] < p[0] && p[1] < s[1]))
            throw UsageError("a bandpass needs the stop edges outside the pass edges: --stop LO < --pass LO < "
                             "--pass HI < --stop HI");
        break;
    case FilterType::bandstop:
        if (!(p[0] < s[0] && s[1] < p[1]))
            throw UsageError("a bandstop needs the stop edges inside the pass edges: --pass LO < --stop LO < "
                             "--stop HI < --pass HI");
        break;
    }
}

// Where the attenuation of a passband that falls monotonically reaches
// `db`: bisection in log w.
double monotoneEdge(const Zpk& prototype, double db) {
    double lo = 1e-6, hi = 1e6;
    for (int i = 0; i < 200; ++i) {
        // The geometric mean halves the interval in log w; the first midpoint is 1. Too little
        // attenuation at mid raises the lower bound, and an edge outside 1e-6 ... 1e6 would come
        // back as the nearer bound.
        const double mid = std::sqrt(lo * hi);
        (-zpkDb(prototype, mid) < db ? lo : hi) = mid;
    }
    return std::sqrt(lo * hi);
}

// The passband edge of the prototype: where its attenuation is the ripple.
double passbandEdge(const Zpk& prototype, const PrototypeSpec& p) {
    switch (p.family) {
    case Family::chebyshev:
    case Family::elliptic: return 1;
    // Solves 1 + w^(2n) = 10^(ripple/10) for w; expm1 keeps the digits of a small ripple. With 1
    // dB and order 3 this is 0.2589^(1/6), about 0.798.
    case Family::butterworth: return std::pow(std::expm1(p.rippleDb * std::log(10.0) / 10), 1.0 / (2 * p.order));
    case Family::inverseChebyshev: {
        if (p.ladderForm && p.order % 2 == 0) return monotoneEdge(prototype, p.rippleDb);
        const double ep = std::sqrt(std::expm1(p.rippleDb * std::log(10.0) / 10));
        const double de = 1 / std::sqrt(std::expm1(p.attenuationDb * std::log(10.0) / 10));
        // Solves T_n(1/w) = 1 / (de * ep), T_n being the Chebyshev polynomial. For 1 dB, 40 dB and
        // order 3 the right side is about 196.5 and the edge 0.268. An attenuation above the
        // ripple keeps the argument of acosh above 1.
        return 1 / std::cosh(std::acosh(1 / (de * ep)) / p.order);
    }
    case Family::bessel: return monotoneEdge(prototype, p.rippleDb);
    }
    return 1;
}

}  // namespace

Approximation approximate(const FilterRequirements& wanted) {
    if (wanted.order && (*wanted.order < 1 || *wanted.order > kMaxOrder))
        throw UsageError("--order is 1 ... " + std::to_string(kMaxOrder));
    if (!(wanted.rippleDb > 0) || !std::isfinite(wanted.rippleDb)) throw UsageError("--ripple needs a number of dB above 0");
    if (!(wanted.attenuationDb > wanted.rippleDb) || !std::isfinite(wanted.attenuationDb))
        throw UsageError("--attenuation (" + std::to_string(wanted.attenuationDb) + " dB) must exceed --ripple (" +
                         std::to_string(wanted.rippleDb) + " dB)");
    checkEdges(wanted);
    const bool stopEdged = wanted.family == Family::inverseChebyshev;
    Approximation a;
    a.wanted = wanted;
    a.mask.type = wanted.type;
    a.mask.passHz = wanted.passHz;
    a.mask.stopHz = wanted.stopHz;
    a.mask.rippleDb = wanted.rippleDb;
    a.mask.attenuationDb = wanted.attenuationDb;
    PrototypeSpec p{wanted.family, 1, wanted.rippleDb, wanted.attenuationDb, wanted.ladderForm};
    std::vector<double> edgeHz;
    if (wanted.order) {
        // edgeScale keeps its default of 1 in this branch, so w = 1 of the prototype lands on the
        // given edge. The other list may be given too and then just stays in the mask.
        const std::vector<double>& given = stopEdged ? wanted.stopHz : wanted.passHz;
        if (given.empty())
            throw UsageError(std::string("--order needs ") + (stopEdged ? "--stop" : "--pass") + " (the edge of " +
                             std::string(familyInfo(wanted.family).name) + ": " +
                             std::string(familyInfo(wanted.family).edge) + ")");
        p.order = *wanted.order;
        a.prototype = lowpassPrototype(p);
        edgeHz = given;
        // A Butterworth or Bessel edge is at -3 dB: the passband of the mask
        // ends there with that attenuation.
        if (!stopEdged && (wanted.family == Family::butterworth || wanted.family == Family::bessel) &&
            wanted.rippleDb < -zpkDb(a.prototype, 1))
            a.mask.rippleDb = -zpkDb(a.prototype, 1);
        a.edgeRule = std::string(stopEdged ? "stopband" : "family") + " edge " + edges(edgeHz) + " (" +
                     std::string(familyInfo(wanted.family).edge) + ") at order " + std::to_string(p.order);
    } else {
        if (wanted.passHz.empty() || wanted.stopHz.empty())
            throw UsageError("give --order N with the edge, or --pass and --stop for the smallest order");
        const double pass[2] = {wanted.passHz[0], wanted.passHz.size() > 1 ? wanted.passHz[1] : 0};
        const double stop[2] = {wanted.stopHz[0], wanted.stopHz.size() > 1 ? wanted.stopHz[1] : 0};
        const double stopRatio = normalizedStopEdge(wanted.type, pass, stop);
        bool met = false;
        // met is tested before the next order is built, so the order, prototype and edgeScale left
        // by the loop belong together.
        for (int n = 1; n <= kMaxOrder && !met; ++n) {
            p.order = n;
            a.prototype = lowpassPrototype(p);
            a.edgeScale = passbandEdge(a.prototype, p);
            // stopRatio is relative to the passband edge, and edgeScale converts it to the
            // prototype's frequency. A Butterworth with 1 dB ripple and a ratio of 2 has 18.3 dB
            // at order 4 and about 24 dB at order 5, so a wanted 20 dB gives order 5.
            met = -zpkDb(a.prototype, a.edgeScale * stopRatio) >= wanted.attenuationDb - kMaskSlackDb;
        }
        if (!met)
            throw DesignError("no " + std::string(familyInfo(wanted.family).name) + " of order up to " +
                              std::to_string(kMaxOrder) + " has " + std::to_string(wanted.attenuationDb) +
                              " dB at " + edges(wanted.stopHz) + " with " + std::to_string(wanted.rippleDb) +
                              " dB up to " + edges(wanted.passHz) +
                              ": widen the transition band, allow more ripple or less attenuation, or take the "
                              "elliptic family");
        a.orderFound = true;
        edgeHz = wanted.passHz;
        a.edgeRule = "smallest order " + std::to_string(p.order) + "; passband edge " + edges(edgeHz) + " at -" +
                     std::to_string(wanted.rippleDb).substr(0, 6) + " dB exactly, the margin in the stopband";
    }
    a.order = p.order;
    if (p.ladderForm && p.order % 2 == 0 && !familyInfo(p.family).allPole)
        a.edgeRule += std::string("; even order in the form an LC ladder of equal terminations realizes: the "
                                  "highest transmission zero moved to infinity") +
                      (p.family == Family::elliptic ? ", the lowest reflection zero to DC" : "") +
                      " (a monotone map of w^2 that keeps the edge, the ripple and the attenuation)";
    // Scaling comes first because the transformation puts w = 1 of its input on the edge. A
    // lowpass or highpass has no second edge and passes 0.
    const Zpk scaled = scalePrototype(a.prototype, a.edgeScale);
    a.function = transformPrototype(scaled, wanted.type, kTwoPi * edgeHz[0], edgeHz.size() > 1 ? kTwoPi * edgeHz[1] : 0);
    return a;
}

}  // namespace koru::design
