// A real polynomial from its roots.
#pragma once

#include <vector>

#include "common/network_function.h"

namespace koru {

// leading * prod (s - r) over the roots, in ascending powers, formed in real
// arithmetic (a conjugate pair as s^2 - 2 Re(r) s + |r|^2). A complex root
// is paired with the root nearest to its conjugate; the list is expected to
// hold the pairs (the real polynomial's roots).
std::vector<double> polynomialFromRoots(const std::vector<Root>& roots, double leading);

}  // namespace koru
