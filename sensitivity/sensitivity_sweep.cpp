#include "sensitivity/sensitivity_sweep.h"

#include <algorithm>

namespace koru {

bool SensitivityValues::allAvailable() const {
    return std::all_of(available.begin() + 1, available.begin() + 1 + pointCount,
                       [](bool a) { return a; });
}

void computeSensitivityValues(const CircuitMatrix& matrix, const NodeIndexTable& table,
                              const DerivativeStamp& stamp, float factor,
                              const std::vector<float>& frequencies, SensitivityWorkspace& work,
                              SensitivityValues& out,
                              const std::function<void(int)>& progress) {
    out.pointCount = static_cast<int>(frequencies.size());
    const size_t length = frequencies.size() + 4;
    out.value.assign(length, 0.0f);
    out.available.assign(length, true);
    for (int i = 1; i <= out.pointCount; ++i) {
        if (progress) progress(i);
        const auto value =
            sensitivityAt(matrix, table, stamp, factor, frequencies[static_cast<size_t>(i - 1)], work);
        out.value[static_cast<size_t>(i)] = value.value_or(0.0f);
        out.available[static_cast<size_t>(i)] = value.has_value();
    }
}

}  // namespace koru
