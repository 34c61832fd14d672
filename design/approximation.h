// From filter requirements to the ideal function: the order (given, or
// the smallest of 1 ... kMaxOrder that meets the mask), the lowpass
// prototype and its frequency transformation.
//
// With --order the prototype's edge is placed on the given edge: --pass for
// every family but inverse Chebyshev, whose edge is the start of the
// stopband (--stop). Without it both --pass and --stop are given and the
// order is the smallest whose prototype, with its passband edge placed on
// the passband edge (the ripple met exactly there), has at least the
// attenuation at the stop edge: Chebyshev and elliptic have their edge
// there already; Butterworth, Bessel and inverse Chebyshev are scaled so
// that their attenuation at the passband edge is the ripple, and the
// stopband has the margin (as the order estimates of the common numerical
// libraries do).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/filter_family.h"
#include "design/zpk.h"
#include "platform/pc.h"

namespace koru::design {

// Requirements that no circuit can meet (no order up to the largest):
// exit status 1.
struct DesignError : FatalError {
    using FatalError::FatalError;
};

struct FilterRequirements {
    Family family = Family::butterworth;
    FilterType type = FilterType::lowpass;
    std::optional<int> order;
    std::vector<double> passHz;  // 1 edge (lowpass, highpass) or 2 (bands)
    std::vector<double> stopHz;
    double rippleDb = 1;
    double attenuationDb = 40;
    // Even elliptic and inverse Chebyshev in the modified form an LC ladder
    // of equal terminations realizes (prototype.h: ladderForm).
    bool ladderForm = false;
};

// What the function is checked against: the passband (|H| within rippleDb
// below 0 dB) and the stopband (at least attenuationDb down). A band whose
// edges were not given is empty.
struct FilterMask {
    FilterType type = FilterType::lowpass;
    std::vector<double> passHz, stopHz;
    double rippleDb = 1;
    double attenuationDb = 40;
};

struct Approximation {
    FilterRequirements wanted;
    int order = 0;               // of the lowpass prototype (bands: twice it)
    bool orderFound = false;     // the smallest order that meets the mask
    Zpk prototype;               // normalized, its family's edge at w = 1
    double edgeScale = 1;        // the passband edge in the prototype's frequency
    Zpk function;                // rad/s
    FilterMask mask;
    std::string edgeRule;        // "passband edge at 1000 Hz (-1 dB) ..."
};

// Throws UsageError for requirements that cannot be read (edges missing,
// in the wrong order or not positive, a ripple not below the attenuation,
// an order out of range) and DesignError when no order meets it.
Approximation approximate(const FilterRequirements& wanted);

}  // namespace koru::design
