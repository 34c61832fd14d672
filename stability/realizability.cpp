/*
 * Runs all three tests and gathers their failures in one bit mask, so one report can carry several
 * messages.
 */
#include "stability/realizability.h"

#include <algorithm>

#include "common/number_format.h"

namespace koru {

RealizabilityReport testRealizability(const NetworkFunction& fn) {
    RealizabilityReport report;
    // The smaller count keeps pole(k) inside the list when fewer roots are held than the degree
    // calls for.
    const int m = std::min(fn.denominatorDegree(), static_cast<int>(fn.poles.size()));
    auto pole = [&](int k) -> const Root& { return fn.poles[static_cast<size_t>(k - 1)]; };

    for (int k = 1; k <= m; ++k) {
        if (pole(k).re > 0) {
            report.positivePoles.push_back(k);
        }
    }
    if (!report.positivePoles.empty()) {
        report.failures |= RealizabilityReport::positiveRealPart;
    }

    // With poles 0+2j, 0-2j, 0+2j, p = 1 passes over q = 2 and matches q = 3, giving 1 and 3. The
    // break ends only the inner loop; the nonzero firstDoublePole ends the outer one.
    for (int p = 1; p < m && report.firstDoublePole == 0; ++p) {
        for (int q = p + 1; q <= m; ++q) {
            if (pole(p).re == 0 && pole(q).re == 0 && pole(p).im == pole(q).im) {
                report.firstDoublePole = p;
                report.secondDoublePole = q;
                report.failures |= RealizabilityReport::doubleImaginaryPole;
                break;
            }
        }
    }

    report.excess = fn.numeratorDegree() - fn.denominatorDegree();
    if (report.excess >= 2) {
        report.failures |= RealizabilityReport::degreeExcess;
    }
    return report;
}

std::string realizabilityPoleText(const Root& pole) {
    return formatPicture(" +#.#####^^^^ ", pole.re) + formatPicture(" +#.#####^^^^ ", pole.im);
}

}  // namespace koru
