// The other typed forms of a network function, and the function model made
// from a typed one.
//
// Coefficient lists, highest power first as in the usual control toolboxes:
// "1 3 2 0" is s^3 + 3 s^2 + 2 s (numbers separated by blanks or commas;
// leading zeros are dropped).
//
// Zeros, poles and gain: lists of complex numbers separated by blanks or
// commas, each "-1", "2j", "-1+2j", "-1-2.5e3j" ("i" may stand for "j"; "j"
// alone is 1j); a complex root needs its conjugate in the same list (the
// function is real). N = gain prod (s - z), D = prod (s - p), both formed
// in real arithmetic, a conjugate pair as s^2 - 2 Re s + |r|^2.
//
// The model (typedNetworkFunction): no elements and no nodes; the title as
// given; block entry 1 = 1 and entry 2 = f0 with normalization (0 and 1
// without, the frequencies being in rad/s), entry 3 = 1, entry 6 the larger
// of the degrees, entries 8 and 9 the degrees; zeros and poles from
// polynomialRoots, the importer's root finder. Normalization to
// wo = 2 pi f0 makes the function one of s/wo: coefficient k is multiplied
// by wo^k, so that H(s) keeps its values at the same physical frequencies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/network_function.h"
#include "rational/rational_expression.h"

namespace koru {

// Reads a coefficient list (highest power first) into ascending powers.
// Throws TypedFunctionError at the item that is not a number, or for a list
// without a number.
std::vector<double> parseCoefficientList(std::string_view text);
// Coefficients highest power first into ascending powers, leading zeros
// dropped (one 0 stays).
std::vector<double> ascendingCoefficients(const std::vector<double>& highestFirst);

// The index of a complex root without its conjugate (paired one to one),
// or -1 when every one has it.
int unpairedComplexRoot(const std::vector<Root>& roots);

// Reads a list of roots (may be empty: no zeros). Throws TypedFunctionError at
// the item that is not a complex number, or at a complex root without its
// conjugate.
std::vector<Root> parseRootList(std::string_view text);

// The function gain prod (s - z) / prod (s - p).
RationalFunction functionFromRoots(const std::vector<Root>& zeros, const std::vector<Root>& poles, double gain);

// The model of a typed function (see above). Throws TypedFunctionError (at 0)
// for a zero numerator or denominator, for coefficients that overflow with
// the normalization, or for roots the polynomials do not confirm
// (rootsUnconfirmed).
NetworkFunction typedNetworkFunction(const RationalFunction& f, const std::string& title,
                                     std::optional<double> normalizeHz);

// A found root r of the polynomial c is confirmed when its backward error
// |c(r)| / sum |c_k| |r|^k is at most kRootResidualTolerance (a root from a
// sound finder is within a few units of rounding, a multiple one too).
inline constexpr double kRootResidualTolerance = 1e-8;
// A typed root z and the found root f nearest to it agree when
// |f - z| <= tol |z|, tol = max(kTypedRootTolerance, 100 eps^(1/k)) for a
// root typed k times (a multiple root is found only to eps^(1/k)).
inline constexpr double kTypedRootTolerance = 1e-6;

// The sentence naming the roots (of "zeros" or "poles") that the
// polynomial c does not confirm, or "" when all are.
std::string rootsUnconfirmed(const std::vector<double>& c, const std::vector<Root>& found, const std::string& kind);
// The sentence naming the typed roots that no found root matches, or "".
std::string typedRootsLost(const std::vector<Root>& typed, const std::vector<Root>& found, const std::string& kind);

}  // namespace koru
