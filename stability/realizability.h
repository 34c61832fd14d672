// The realizability test: judges the network function from its poles and
// degrees alone. Three tests, each of which can fail:
//   1 - a pole with a positive real part (strictly positive: a pole on the
//       imaginary axis is not reported here);
//   2 - a double pole on the imaginary axis: two poles with real parts
//       exactly 0 and equal imaginary parts;
//   4 - a numerator degree that exceeds the denominator degree by 2 or more.
// The network is STABLE when none fails. The result carries what the
// messages show; the panel prints them.
#pragma once

#include <string>
#include <vector>

#include "common/network_function.h"

namespace koru {

struct RealizabilityReport {
    static constexpr unsigned positiveRealPart = 1;
    static constexpr unsigned doubleImaginaryPole = 2;
    static constexpr unsigned degreeExcess = 4;

    unsigned failures = 0;           // the bits of the tests that failed
    std::vector<int> positivePoles;  // pole numbers (1-based) with real part > 0, in order
    int firstDoublePole = 0;         // pole numbers p < q of the first double pole on the
    int secondDoublePole = 0;        // imaginary axis; 0 when there is none
    int excess = 0;                  // n - m

    bool failed(unsigned test) const { return (failures & test) != 0; }
    bool stable() const { return failures == 0; }
};

// Poles 1 ... m of the function (m = denominatorDegree), n = numeratorDegree.
RealizabilityReport testRealizability(const NetworkFunction& fn);

// One line of the pole list: the real and the imaginary part, each with the
// picture " +#.#####^^^^ ".
std::string realizabilityPoleText(const Root& pole);

}  // namespace koru
