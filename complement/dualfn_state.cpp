#include "complement/dualfn_state.h"

namespace koru {

void keepResult(DualfnState& state, FunctionType type, const ComplementComputation& r) {
    if (r.search.failed()) return;
    state.functionType = type;
    state.numerator = r.numerator;
    state.numeratorZeros = r.selected;
}

std::optional<NetworkFunction> modelToSave(const DualfnState& state) {
    if (state.functionType == FunctionType::none) return std::nullopt;
    const ComplementNumerator& nc = state.numerator;
    const std::vector<double> numerator(nc.c.begin(), nc.c.begin() + nc.degree + 1);
    return writeBackDualfn(state.session.model, numerator, state.numeratorZeros);
}

}  // namespace koru
