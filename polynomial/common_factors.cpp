/*
 * Drops the zeros and poles that findCommonRoots pairs from both root lists, then rebuilds N and D
 * from what is left. Of the old polynomials only the leading coefficients survive, and with no
 * pole marked all four arguments stay as they were.
 */
#include "polynomial/common_factors.h"

#include "polynomial/companion_roots.h"
#include "polynomial/from_roots.h"

namespace koru {

namespace {

std::vector<std::complex<double>> asComplex(const std::vector<Root>& roots) {
    std::vector<std::complex<double>> out;
    out.reserve(roots.size());
    for (const Root& r : roots) out.emplace_back(r.re, r.im);
    return out;
}

std::vector<Root> kept(const std::vector<Root>& list, const std::vector<bool>& used) {
    std::vector<Root> out;
    for (size_t k = 0; k < list.size(); ++k)
        if (!used[k]) out.push_back(list[k]);
    return out;
}

}  // namespace

int cancelCommonFactors(std::vector<double>& numerator, std::vector<Root>& zeros,
                        std::vector<double>& denominator, std::vector<Root>& poles) {
    const CommonRoots common = findCommonRoots(asComplex(zeros), asComplex(poles), kRealPairTolerance);
    const int removed = static_cast<int>(std::count(common.poleUsed.begin(), common.poleUsed.end(), true));
    if (removed == 0) return 0;
    zeros = kept(zeros, common.zeroUsed);
    poles = kept(poles, common.poleUsed);
    // zeros must already be filtered here. numerator.back() is read before the assignment replaces
    // the vector, and an empty list leaves the constant itself.
    numerator = polynomialFromRoots(zeros, numerator.back());
    denominator = polynomialFromRoots(poles, denominator.back());
    return removed;
}

}  // namespace koru
