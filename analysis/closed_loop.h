// The loop P(s) = N(s)/D(s) closed with the gain K (1 + K P = 0, the root
// locus' convention): the complementary sensitivity T = K P/(1 + K P) =
// K N/(D + K N) and the sensitivity S = 1/(1 + K P) = D/(D + K N) over a
// sweep, and their peaks over the whole axis 0 <= w < oo.
//
// Peaks: |T(jw)|^2 = A(u)/B(u) with u = w^2 is a ratio of polynomials, so
// its largest value lies at w = 0, as w tends to infinity, or at a positive
// real root of A' B - A B' (each polished by golden section on |T(jw)|
// within 1 % about it). The same for S. Bandwidth: the least w > 0 at which
// |T(jw)| falls through |T(0)|/sqrt(2) (-3 dB from its value at 0), a root
// of A - |T(0)|^2/2 B.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/frequency_response.h"

namespace koru {

struct FunctionPeak {
    double value = 0;        // the largest |F(jw)|
    std::optional<double> w;  // where; nullopt: as w tends to infinity
};

struct ClosedLoop {
    double k = 1;
    std::vector<double> tNumerator, sNumerator, denominator;  // T = tN/den, S = sN/den
    FrequencyResponse t, s;   // over the sweep
    FunctionPeak mt, ms;
    std::optional<double> bandwidth;  // nullopt: T(0) = 0 or infinite, or no fall by 3 dB
    bool stable = false;              // every root of D + K N in the open left half plane
    std::vector<std::string> notes;
};

ClosedLoop computeClosedLoop(const std::vector<double>& num, const std::vector<double>& den, double k,
                             const std::vector<double>& frequencies);

// The largest |num(jw)/den(jw)| over 0 <= w < oo.
FunctionPeak peakMagnitude(const std::vector<double>& num, const std::vector<double>& den);

}  // namespace koru
