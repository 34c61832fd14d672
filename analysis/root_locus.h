// The root locus of the loop P(s) = N(s)/D(s) with gain K: the roots of
// 1 + K P(s) = 0, that is of D(s) + K N(s), for K > 0 (or K < 0, "negative").
// In the terms of the Nyquist criterion (nyquist_intervals.h, whose closed
// loop is D - K' N) this is K' = -K: a root crosses the imaginary axis at a
// gain K exactly where the criterion has a boundary 1/K' = -1/K.
//
// Branches: the roots at K = 0 (the poles) and over a grid of K, spaced
// logarithmically and halved (geometrically) wherever a root moves by more
// than 1/50 of the locus' extent between neighbours, each root matched to
// the nearest one of the grid point before (pairs taken in order of
// distance). The grid runs from 1E-6 to 1E4 times the gain at which the
// function's size balances (|D| = K |N| at the extent of the poles and
// zeros), far enough for the asymptotic branches to leave the extent five
// times over.
//
// Break-away points: the real roots s of N D' - N' D = 0 at which
// K = -D(s)/N(s) has the sign of the locus. Asymptotes: for n poles and m
// finite zeros, n - m lines from the centre (sum p - sum z)/(n - m) at the
// angles (2q + 1) 180/(n - m) degrees (K > 0) or 2q 180/(n - m) (K < 0).
// Imaginary-axis crossings: at w > 0 where P(jw) = -1/K is real (the
// real-axis crossings of the Nyquist curve, loop_crossings.h), and at w = 0
// where K = -D(0)/N(0).
#pragma once

#include <vector>

namespace koru {

struct LocusPoint {
    double k = 0, re = 0, im = 0;
};

struct AxisCrossingGain {
    double k = 0;
    double w = 0;  // >= 0
};

struct BreakawayPoint {
    double k = 0;
    double re = 0;
};

struct RootLocus {
    std::vector<std::vector<LocusPoint>> branches;  // one per root, increasing |K|
    std::vector<AxisCrossingGain> axisCrossings;    // increasing |K|
    std::vector<BreakawayPoint> breakaway;          // increasing re
    double asymptoteCenter = 0;                     // meaningful when there are angles
    std::vector<double> asymptoteAnglesDeg;
    double extent = 0;  // the size of the poles, zeros and points above
};

RootLocus computeRootLocus(const std::vector<double>& num, const std::vector<double>& den, bool negative,
                           int maxPoints = 4000);

}  // namespace koru
