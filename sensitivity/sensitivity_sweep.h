// The sensitivity of |H(jw)| at every point of the frequency grid: the
// computation of the sweep, without its progress display.
#pragma once

#include <functional>
#include <vector>

#include "sensitivity/adjoint_sensitivity.h"

namespace koru {

struct SensitivityValues {
    int pointCount = 0;
    // value[i] = the sensitivity at grid point i = 1 ... pointCount; index 0
    // and the three spare entries after the last point hold 0.
    std::vector<float> value;
    // available[i] is false where no value exists: Y(jw) singular to single
    // precision, or H(jw) = 0 (value[i] is then 0).
    std::vector<bool> available;
    bool allAvailable() const;
};

// Computes the sweep into `out` (resized once to 0 ... pointCount + 3) with
// the storage of `work` (sized on the first point), so nothing is allocated
// per point. frequencies[i - 1] is grid point i, used
// unchanged as w in s = jw. `progress(i)`, when given, is called before
// point i is computed (the screen's point counter).
void computeSensitivityValues(const CircuitMatrix& matrix, const NodeIndexTable& table,
                              const DerivativeStamp& stamp, float factor,
                              const std::vector<float>& frequencies, SensitivityWorkspace& work,
                              SensitivityValues& out,
                              const std::function<void(int)>& progress = {});

}  // namespace koru
