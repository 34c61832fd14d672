// Classic margins of the loop closed with K = -1 (negative unity feedback,
// critical point -1), read from the crossings of the whole frequency axis:
// a gain margin at every crossing of the negative real axis (w = 0 among
// them, where P(0) < 0), a phase margin
// at every crossing of the unit circle, and the stability (vector) margin,
// the least distance of the curve from -1.
#pragma once

#include <vector>

namespace koru {

struct GainMargin {
    double w = 0;
    double value = 0;     // P(jw), below 0
    double marginDb = 0;  // -20 log10 |P(jw)|: by how much the gain may rise
};

struct PhaseMargin {
    double w = 0;
    double phaseDeg = 0;   // arg P(jw) in (-180, 180]
    double marginDeg = 0;  // 180 + phase, in (-180, 180]
};

struct StabilityMargin {
    double w = 0;         // where |1 + P(jw)| is least (0 or +infinity at the ends)
    double distance = 0;  // min over w >= 0 of |1 + P(jw)|
};

struct ClassicMargins {
    std::vector<GainMargin> gain;    // increasing w
    std::vector<PhaseMargin> phase;  // increasing w
    StabilityMargin vector;
    // The headline margins: the gain margin of least |marginDb| and the
    // phase margin of least |marginDeg| (the first of equals), indices into
    // `gain` and `phase`; -1 when there is none.
    int nearestGain = -1;
    int nearestPhase = -1;
    // The closed loop 1/(1 + P) from the Nyquist criterion at 1/K = -1.
    bool closedLoopStable = false;
    int closedLoopRhpPoles = 0;  // -1: not known (poles on the axis)
};

// The margin `nearestGain` / `nearestPhase` names, or nullptr.
const GainMargin* nearestGainMargin(const ClassicMargins& m);
const PhaseMargin* nearestPhaseMargin(const ClassicMargins& m);

ClassicMargins classicMargins(const std::vector<double>& num, const std::vector<double>& den);

}  // namespace koru
