// The sensitivity of |H(jw)| to every element value at every frequency,
// from one LU factorization of Y(jw) per frequency (solve and adjoint
// solve; sparse, with the pattern analysed once: circuit/adjoint_sparse.h);
// the frequencies are spread over the cores.
//
//   S(x, w) = Re( (x / H) dH/dx ) * factor
//
// the relative change of |H(jw)| per relative change of x (factor = block
// entry 3, as in tolscan). The elements are ranked by the largest |S| over
// the band, largest first (table order among equals).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit_model.h"

namespace koru {

struct ElementSensitivity {
    int element = 0;   // 1-based number in the element table
    double peak = 0;   // largest |S| over the band (0 when none exists)
    std::vector<std::optional<double>> values;  // one per frequency
};

struct SensitivitySweep {
    std::vector<double> frequencies;
    std::vector<ElementSensitivity> elements;  // ranked
    // Why the values of a frequency are missing (singular matrix, H = 0);
    // empty where they exist.
    std::vector<std::string> notes;
};

// `elements` = the elements to compute (1-based; empty = every element
// with a derivative). `threads` = 0: one per core.
SensitivitySweep computeSensitivitySweep(const CircuitModel& model, const std::vector<double>& frequencies,
                                         const std::vector<int>& elements = {}, int threads = 0);

}  // namespace koru
