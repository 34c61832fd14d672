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

std::string edges(const std::vector<double>& f) {
    return f.size() == 1 ? hz(f[0]) : hz(f[0]) + " ... " + hz(f[1]);
}

void checkEdges(const FilterSpec& spec) {
    const size_t count = isBand(spec.type) ? 2 : 1;
    const std::string form = count == 2 ? "LO,HI" : "HZ";
    for (const auto& [name, list] : {std::pair{"--pass", &spec.passHz}, std::pair{"--stop", &spec.stopHz}}) {
        if (list->empty()) continue;
        if (list->size() != count)
            throw UsageError(std::string(name) + " of a " + std::string(typeName(spec.type)) + " is " + form);
        for (double f : *list)
            if (!(f > 0) || !std::isfinite(f)) throw UsageError(std::string(name) + " needs frequencies above 0 Hz");
        if (count == 2 && !((*list)[0] < (*list)[1]))
            throw UsageError(std::string(name) + " LO,HI needs LO below HI");
    }
    if (spec.passHz.empty() || spec.stopHz.empty()) return;
    const double* p = spec.passHz.data();
    const double* s = spec.stopHz.data();
    switch (spec.type) {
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

// The passband edge of the prototype: where its attenuation is the ripple.
double passbandEdge(const Zpk& prototype, const PrototypeSpec& p) {
    switch (p.family) {
    case Family::chebyshev:
    case Family::elliptic: return 1;
    case Family::butterworth: return std::pow(std::expm1(p.rippleDb * std::log(10.0) / 10), 1.0 / (2 * p.order));
    case Family::inverseChebyshev: {
        const double ep = std::sqrt(std::expm1(p.rippleDb * std::log(10.0) / 10));
        const double de = 1 / std::sqrt(std::expm1(p.attenuationDb * std::log(10.0) / 10));
        return 1 / std::cosh(std::acosh(1 / (de * ep)) / p.order);
    }
    case Family::bessel: {
        // |H| falls monotonically: bisection in log w.
        double lo = 1e-6, hi = 1e6;
        for (int i = 0; i < 200; ++i) {
            const double mid = std::sqrt(lo * hi);
            (-zpkDb(prototype, mid) < p.rippleDb ? lo : hi) = mid;
        }
        return std::sqrt(lo * hi);
    }
    }
    return 1;
}

}  // namespace

Approximation approximate(const FilterSpec& spec) {
    if (spec.order && (*spec.order < 1 || *spec.order > kMaxOrder))
        throw UsageError("--order is 1 ... " + std::to_string(kMaxOrder));
    if (!(spec.rippleDb > 0) || !std::isfinite(spec.rippleDb)) throw UsageError("--ripple needs a number of dB above 0");
    if (!(spec.attenuationDb > spec.rippleDb) || !std::isfinite(spec.attenuationDb))
        throw UsageError("--attenuation (" + std::to_string(spec.attenuationDb) + " dB) must exceed --ripple (" +
                         std::to_string(spec.rippleDb) + " dB)");
    checkEdges(spec);
    const bool stopEdged = spec.family == Family::inverseChebyshev;
    Approximation a;
    a.spec = spec;
    a.mask.type = spec.type;
    a.mask.passHz = spec.passHz;
    a.mask.stopHz = spec.stopHz;
    a.mask.rippleDb = spec.rippleDb;
    a.mask.attenuationDb = spec.attenuationDb;
    PrototypeSpec p{spec.family, 1, spec.rippleDb, spec.attenuationDb};
    std::vector<double> edgeHz;
    if (spec.order) {
        const std::vector<double>& given = stopEdged ? spec.stopHz : spec.passHz;
        if (given.empty())
            throw UsageError(std::string("--order needs ") + (stopEdged ? "--stop" : "--pass") + " (the edge of " +
                             std::string(familyInfo(spec.family).name) + ": " +
                             std::string(familyInfo(spec.family).edge) + ")");
        p.order = *spec.order;
        a.prototype = lowpassPrototype(p);
        edgeHz = given;
        // A Butterworth or Bessel edge is at -3 dB: the passband of the mask
        // ends there with that attenuation.
        if (!stopEdged && (spec.family == Family::butterworth || spec.family == Family::bessel) &&
            spec.rippleDb < -zpkDb(a.prototype, 1))
            a.mask.rippleDb = -zpkDb(a.prototype, 1);
        a.edgeRule = std::string(stopEdged ? "stopband" : "family") + " edge " + edges(edgeHz) + " (" +
                     std::string(familyInfo(spec.family).edge) + ") at order " + std::to_string(p.order);
    } else {
        if (spec.passHz.empty() || spec.stopHz.empty())
            throw UsageError("give --order N with the edge, or --pass and --stop for the smallest order");
        const double pass[2] = {spec.passHz[0], spec.passHz.size() > 1 ? spec.passHz[1] : 0};
        const double stop[2] = {spec.stopHz[0], spec.stopHz.size() > 1 ? spec.stopHz[1] : 0};
        const double stopRatio = normalizedStopEdge(spec.type, pass, stop);
        bool met = false;
        for (int n = 1; n <= kMaxOrder && !met; ++n) {
            p.order = n;
            a.prototype = lowpassPrototype(p);
            a.edgeScale = passbandEdge(a.prototype, p);
            met = -zpkDb(a.prototype, a.edgeScale * stopRatio) >= spec.attenuationDb - kMaskSlackDb;
        }
        if (!met)
            throw DesignError("no " + std::string(familyInfo(spec.family).name) + " of order up to " +
                              std::to_string(kMaxOrder) + " has " + std::to_string(spec.attenuationDb) +
                              " dB at " + edges(spec.stopHz) + " with " + std::to_string(spec.rippleDb) +
                              " dB up to " + edges(spec.passHz) +
                              ": widen the transition band, allow more ripple or less attenuation, or take the "
                              "elliptic family");
        a.orderFound = true;
        edgeHz = spec.passHz;
        a.edgeRule = "smallest order " + std::to_string(p.order) + "; passband edge " + edges(edgeHz) + " at -" +
                     std::to_string(spec.rippleDb).substr(0, 6) + " dB exactly, the margin in the stopband";
    }
    a.order = p.order;
    const Zpk scaled = scalePrototype(a.prototype, a.edgeScale);
    a.function = transformPrototype(scaled, spec.type, kTwoPi * edgeHz[0], edgeHz.size() > 1 ? kTwoPi * edgeHz[1] : 0);
    return a;
}

}  // namespace koru::design
