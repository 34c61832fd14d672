/*
 * Moves a finished computation into the run's state, and later builds the model to be written from
 * that state and the function as read.
 */
#include "complement/dualfn_state.h"

#include <cmath>

namespace koru {

bool keepResult(DualfnState& state, FunctionType type, const ComplementComputation& r) {
    // Each test comes before the first assignment, so a false return leaves the type, numerator
    // and zeros of the earlier result together.
    if (r.failed()) return false;
    // Exit could not write such a result, and would end with an error.
    for (int k = 0; k <= r.numerator.degree; ++k)
        if (!std::isfinite(r.numerator.c[static_cast<size_t>(k)])) return false;
    for (const Root& z : r.selected)
        if (!std::isfinite(z.re) || !std::isfinite(z.im)) return false;
    state.functionType = type;
    state.numerator = r.numerator;
    state.numeratorZeros = r.selected;
    return true;
}

std::optional<NetworkFunction> modelToSave(const DualfnState& state) {
    if (state.functionType == FunctionType::none) return std::nullopt;
    const ComplementNumerator& nc = state.numerator;
    // The end iterator is exclusive: degree 3 copies c(0) ... c(3).
    const std::vector<double> numerator(nc.c.begin(), nc.c.begin() + nc.degree + 1);
    return writeBackDualfn(state.session.model, numerator, state.numeratorZeros);
}

}  // namespace koru
