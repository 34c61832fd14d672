#include "tools/import/coefficient_range.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace koru {
namespace {

// log10 |c_j| of prod (s - r) (ascending; -inf for a coefficient that is
// exactly 0), from the roots divided by their geometric mean scale: the
// products stay within long double for any degree the importer takes.
std::vector<double> logCoefficients(const std::vector<Root>& roots) {
    double logScale = 0;
    int counted = 0;
    for (const Root& r : roots)
        if (const double size = std::hypot(r.re, r.im); size > 0) {
            logScale += std::log10(size);
            ++counted;
        }
    logScale = counted > 0 ? logScale / counted : 0;
    const long double scale = std::pow(10.0L, static_cast<long double>(logScale));
    // Complex arithmetic, so that the pairs need not be adjacent; the
    // coefficients of a real set of roots come out real.
    std::vector<std::complex<long double>> c{1.0L};
    for (const Root& r : roots) {
        const std::complex<long double> root(r.re / scale, r.im / scale);
        c.push_back(0.0L);
        for (size_t j = c.size() - 1; j > 0; --j) c[j] = c[j - 1] - root * c[j];
        c[0] = -root * c[0];
    }
    // c_j of the scaled roots times scale^(n - j).
    const int n = static_cast<int>(c.size()) - 1;
    std::vector<double> out(c.size());
    for (int j = 0; j <= n; ++j) {
        const long double size = std::fabs(c[static_cast<size_t>(j)].real());
        out[static_cast<size_t>(j)] = size == 0 ? -HUGE_VAL : static_cast<double>(std::log10(size)) + (n - j) * logScale;
    }
    return out;
}

}  // namespace

CoefficientRange coefficientRange(const std::vector<Root>& zeros, const std::vector<Root>& poles, double log10Gain) {
    CoefficientRange out;
    std::vector<double> numerator = logCoefficients(zeros);
    for (double& v : numerator) v += log10Gain;
    const std::vector<double> denominator = logCoefficients(poles);
    const int n = static_cast<int>(denominator.size()) - 1;
    double low = -HUGE_VAL, high = HUGE_VAL;
    bool first = true;
    auto take = [&](const std::vector<double>& logs, bool inNumerator) {
        for (int j = 0; j < static_cast<int>(logs.size()); ++j) {
            const double v = logs[static_cast<size_t>(j)];
            if (!std::isfinite(v)) continue;
            if (first || v > out.largest) {
                out.largest = v;
                out.largestPower = j;
                out.largestInNumerator = inNumerator;
            }
            if (first || v < out.smallest) out.smallest = v;
            first = false;
            // v + (j - n) t within +-kCoefficientDecades.
            if (j == n) {
                if (std::fabs(v) > kCoefficientDecades) high = -HUGE_VAL;
                continue;
            }
            const double span = n - j;  // > 0 for a proper function's terms
            if (span > 0) {
                low = std::max(low, (v - kCoefficientDecades) / span);
                high = std::min(high, (v + kCoefficientDecades) / span);
            } else {
                low = std::max(low, (v + kCoefficientDecades) / span);
                high = std::min(high, (v - kCoefficientDecades) / span);
            }
        }
    };
    take(numerator, true);
    take(denominator, false);
    out.fits = low <= high;
    out.lowest = low;
    out.highest = high;
    return out;
}

}  // namespace koru
