// All zeros of a polynomial with complex coefficients, one at a time, by a
// damped Newton iteration with deflation.
//
// Method: every zero's search starts at 0.1 + 1.0j. A Newton step
// delta = -p(z)/p'(z) is tried; while it does not decrease |p|^2 it is
// divided by 4, at most 20 times. The search for one zero ends when a step
// taken is below 1E-13 in both parts (converged), when even the twentieth
// quartering fails but the residual is at most 1E-13 in both parts
// (accepted), or fails after 1000 Newton steps or with the residual still
// too large. Each zero found is divided out of the polynomial in place
// (synthetic division, remainder dropped); the last zero comes from the
// remaining linear factor. Powers of the point are built by the two-term
// recurrence z^(k+2) = 2 Re z z^(k+1) - |z|^2 z^k.
//
// Storage order: the first zero found goes to the highest entry (the entry
// degree), the next one below it, and the zero of the linear remainder to
// entry 1.
//
// Limits: repeated zeros are approached linearly and come out only to about
// the step tolerance (the zeros of s^4 land within about 3E-13 of the
// origin); the leading coefficient must be non-zero.
//
// The routine draws nothing: a failure comes back as a RootSearchOutcome and
// the caller shows the report (complement/result_screens.h).
#pragma once

#include <vector>

#include "common/network_function.h"

namespace koru {

// Both parts of every entry not (yet) found. Single precision widened.
inline const double notFoundMarker = double(1E+34f);
// computeZeros sets parts smaller than this to exactly 0.
inline const double snapThreshold = double(5E-14f);

// Zeros of a polynomial: entries[0 ... size() - 1]. The zero the search
// numbers k (shown as "k)." on dualfn's screens) is entries[k - 1].
struct ZeroTable {
    std::vector<Root> entries;

    int size() const { return static_cast<int>(entries.size()); }
};

enum class RootSearchStatus {
    found,            // every zero found
    iterationLimit,   // 1000 Newton steps without convergence
    quarteringLimit,  // 20 quarterings failed and the residual is too large
};

struct RootSearchOutcome {
    RootSearchStatus status = RootSearchStatus::found;
    // Degree of the polynomial left undivided: the number of zeros not found
    // (0 on success). Entries 1 ... zerosNotFound hold notFoundMarker.
    int zerosNotFound = 0;
    bool failed() const { return status != RootSearchStatus::found; }
};

// Finds the m zeros of sum c(k) s^k, c(k) = cRe[k] + j cIm[k], k = 0 ... m.
// cRe and cIm are working copies (at least m + 1 entries) and are deflated in
// place. zeros is resized to m entries. On success m keeps its value; on
// failure m becomes the number of zeros not found, entries[0 ... m - 1]
// hold notFoundMarker and the entries after them the zeros found (the
// search finds zero m, the highest, first).
// A derivative exactly zero at the current point gives a zero step, which
// fails like any step that does not decrease |p|^2: after the quarterings
// the point is accepted when its residual is small, otherwise the search
// fails with the quartering outcome.
RootSearchOutcome findZeros(int& m, std::vector<double>& cRe, std::vector<double>& cIm,
                            ZeroTable& zeros);

// The zeros of a polynomial of degree n with real coefficients coef[0 ... n]
// (not changed). With n = 0 no search is made. Afterwards every part of
// entries[0 ... n - 1] (n as findZeros left it) below snapThreshold in magnitude
// is set to exactly 0.
RootSearchOutcome computeZeros(int& n, const std::vector<double>& coef, ZeroTable& zeros);

// Sets every part of entries[0 ... count - 1] below snapThreshold in
// magnitude to 0.
void snapZeroParts(ZeroTable& zeros, int count);

}  // namespace koru
