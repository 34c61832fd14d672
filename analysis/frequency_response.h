// The frequency response H(jw) of a network function over a list of
// frequencies in double precision: magnitude, decibels, phase (unwrapped,
// and in 0 ... 360 degrees) and group delay.
//
// Phase unwrapping: the first point keeps its principal value in
// (-180, 180]. Where the zeros and poles are given and reproduce H at a
// point (1E-6 relative), the phase takes the turn of their continuous phase
// arg(lead) + sum arg(jw - z) - sum arg(jw - p), which is exact however
// coarse the sweep. Elsewhere each point adds the change of the continuous
// phase from the point before, followed by its slope d(phase)/dw =
// Re(H'/H), which comes with each value: the change is the wrapped
// difference plus the whole turns nearest the trapezoid of the two slopes,
// where that estimate is consistent (within 30 degrees, and the tangents
// at the ends within 60 degrees of each other); elsewhere the interval is
// halved (breadth first) within 1024 extra evaluations, so the cost per
// interval is bounded and a smooth phase costs nothing beyond the points.
// A part with an end where |H| < 1E-150 (its phase is rounding noise) is
// not refined. A zero on the axis itself (where the phase jumps by 180
// degrees) is taken as the jump. A resonance narrower than the sweep's
// spacing that leaves no trace in the slopes at the points around it is
// not seen (the sweep must resolve it).
//
// Group delay tau(w) = -d(phase)/dw = -Re(H'(jw)/H(jw)), exact from the
// polynomials (no differencing), in the reciprocal unit of w.
//
// A value that does not exist is absent, and the point's note says why:
// |H| = 0 (no decibels, phase or group delay), a pole on the frequency axis
// (nothing), N = D = 0 or a value beyond double precision (nothing).
#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/rational_value.h"
#include "common/network_function.h"

namespace koru {

// The zeros and poles of H, when they are known (empty lists otherwise).
struct RootLists {
    std::vector<Root> zeros;
    std::vector<Root> poles;
};

struct ResponsePoint {
    double w = 0;
    std::optional<std::complex<double>> value;  // H(jw) itself
    std::optional<double> magnitude;
    std::optional<double> db;
    std::optional<double> phaseDeg;     // unwrapped
    std::optional<double> phase360;     // 0 <= phase < 360
    std::optional<double> groupDelay;   // -d(phase in radians)/dw
    std::string note;                   // why a value is absent; empty otherwise
};

struct FrequencyResponse {
    std::vector<ResponsePoint> points;
    // Evaluations of H the phase unwrapping spent between the points: at
    // most 1024 per interval, however the phase behaves.
    std::size_t phaseEvaluations = 0;
};

// H(jw) at one frequency, its status and its logarithmic derivative H'/H
// (status pole where the circuit's matrix is singular there).
using PointEvaluator = std::function<RationalValue<double>(double w)>;
// The continuous phase (degrees) from known zeros and poles, where they
// reproduce the value h at w; nullopt elsewhere.
using RootPhase = std::function<std::optional<double>(std::complex<double> h, double w)>;

// The response over the frequencies from any evaluation of H (a function's
// coefficients, a circuit's solve): each point from `point`, the phase
// unwrapped between them by the slopes `point` gives (the turns from
// `rootPhase`, when given, where it has a value).
FrequencyResponse sweepFrequencyResponse(const PointEvaluator& point, const std::vector<double>& frequencies,
                                         const RootPhase& rootPhase = {});

FrequencyResponse computeFrequencyResponse(const std::vector<double>& numerator,
                                           const std::vector<double>& denominator,
                                           const std::vector<double>& frequencies,
                                           const RootLists& roots = {});

// The response of a network function from its coefficients, its zeros and
// poles giving the phase its turns (koru-analyze response, the module).
FrequencyResponse networkFunctionResponse(const NetworkFunction& function, const std::vector<double>& frequencies);

}  // namespace koru
