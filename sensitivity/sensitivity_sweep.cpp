/*
 * Walks the frequency list once, with one workspace shared by the calls to sensitivityAt, and
 * splits each optional result into a number and a flag held at the same index.
 */
#include "sensitivity/sensitivity_sweep.h"

#include <algorithm>

namespace koru {

bool SensitivityValues::allAvailable() const {
    // With pointCount 0 the range is empty and the answer is true; pointCount must not exceed the
    // size of available.
    return std::all_of(available.begin(), available.begin() + pointCount, [](bool a) { return a; });
}

void computeSensitivityValues(const CircuitMatrix& matrix, const NodeIndexTable& table,
                              const DerivativeStamp& stamp, float factor,
                              const std::vector<float>& frequencies, SensitivityWorkspace& work,
                              SensitivityValues& out,
                              const std::function<void(int)>& progress) {
    out.pointCount = static_cast<int>(frequencies.size());
    out.value.assign(frequencies.size(), 0.0f);
    out.available.assign(frequencies.size(), true);
    for (size_t k = 0; k < frequencies.size(); ++k) {
        if (progress) progress(static_cast<int>(k) + 1);
        const auto value = sensitivityAt(matrix, table, stamp, factor, frequencies[k], work);
        out.value[k] = value.value_or(0.0f);
        out.available[k] = value.has_value();
    }
}

}  // namespace koru
