// Everything dualfn keeps for a run: the function read at start-up, the
// menu selection and the newest complementary numerator.
#pragma once

#include <optional>
#include <vector>

#include "common/network_function.h"
#include "common/startup.h"
#include "analysis/complement.h"

namespace koru {

struct DualfnState {
    Session session;  // the function as read; never changed by a computation
    int menuSelection = 1;
    // Type of the kept result: none until a computation gives a numerator.
    // A computation that is refused or whose zeros are not all found keeps
    // the result before it.
    FunctionType functionType = FunctionType::none;
    ComplementNumerator numerator;
    std::vector<Root> numeratorZeros;  // the selected zeros: those of `numerator`
};

// Keeps a computation's result when it produced a numerator that the file
// can hold: a failed search, or a coefficient or zero that is not a finite
// number (the difference polynomial of a function with huge coefficients
// overflows), keeps the result before it. True when the result was kept.
bool keepResult(DualfnState& state, FunctionType type, const ComplementComputation& r);

// The model Exit writes: nullopt when nothing was computed; otherwise the
// function as read with the complement's numerator and its zeros, prepared
// by the dualfn write-back (no element records, entries 2, 6, 8, 9, 50).
std::optional<NetworkFunction> modelToSave(const DualfnState& state);

}  // namespace koru
