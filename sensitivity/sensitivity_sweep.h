// The sensitivity of |H(jw)| at every point of the frequency grid: the
// computation of the sweep, without its progress display.
#pragma once

#include <functional>
#include <vector>

#include "sensitivity/adjoint_sensitivity.h"

namespace koru {

struct SensitivityValues {
    int pointCount = 0;
    // value[k] = the sensitivity at grid point k + 1 (frequencies[k]),
    // k = 0 ... pointCount - 1; the lists and shows number the points from 1.
    std::vector<float> value;
    // available[i] is false where no value exists: Y(jw) singular to single
    // precision, or H(jw) = 0 (value[i] is then 0).
    std::vector<bool> available;
    bool allAvailable() const;
};

// Computes the sweep into `out` (resized once to pointCount entries) with
// the storage of `work` (sized on the first point), so nothing is allocated
// per point. frequencies[k] is used unchanged as w in s = jw.
// `progress(i)`, when given, is called before point i = k + 1 is computed
// (the screen's point counter, from 1).
void computeSensitivityValues(const CircuitMatrix& matrix, const NodeIndexTable& table,
                              const DerivativeStamp& stamp, float factor,
                              const std::vector<float>& frequencies, SensitivityWorkspace& work,
                              SensitivityValues& out,
                              const std::function<void(int)>& progress = {});

}  // namespace koru
