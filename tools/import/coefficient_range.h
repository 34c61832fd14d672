// How far the coefficients of N(s) = k prod (s - z) and D(s) = prod (s - p)
// spread, found from the roots without forming the coefficients in double
// (products in long double of the roots divided by their scale, the scale
// put back as a power of ten), and the frequency units in which all of
// them fit in double precision.
//
// In the unit s / w (w = 10^t of the present unit) coefficient j of a
// function of denominator degree n becomes c_j w^(j - n) (both polynomials
// divided by w^n, which leaves H as it is), so each coefficient bounds t
// to an interval; where the intervals of every coefficient meet, that unit
// (--normalize) holds the function, and where they do not, no unit does:
// the coefficients bend (in log10 c_j against j) by more than the range
// of double precision, as those of a 1200-section RC ladder do.
#pragma once

#include <vector>

#include "common/network_function.h"

namespace koru {

// Coefficients of magnitude within 10^-kCoefficientDecades ...
// 10^kCoefficientDecades are held (double precision, not denormal).
inline constexpr double kCoefficientDecades = 307;

struct CoefficientRange {
    double largest = 0;   // log10 of the largest coefficient magnitude
    double smallest = 0;  // log10 of the smallest non-zero one
    int largestPower = 0;       // the power of s it multiplies
    bool largestInNumerator = false;
    bool fits = false;          // some unit holds every coefficient
    double lowest = 0, highest = 0;  // those units: t from lowest to highest
};

// `log10Gain`: log10 |k|.
CoefficientRange coefficientRange(const std::vector<Root>& zeros, const std::vector<Root>& poles, double log10Gain);

}  // namespace koru
