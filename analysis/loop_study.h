// The shared work behind the crossing lists and the Nyquist criterion: the
// curve of N/D taken apart into its crossings, the ends, the arcs of
// infinite radius, and what each contributes to the encirclement count of a
// point 1/K on the real axis.
#pragma once

#include <vector>

#include "analysis/loop_crossings.h"

namespace koru {

// A point where the curve passes the real axis at a finite value: every
// 1/K below `value` is encircled `weight` more times clockwise (a crossing
// at a finite frequency counts twice, with its mirror image at -w).
struct AxisContribution {
    double value = 0;
    int weight = 0;
};

struct LoopStudy {
    LoopCrossings crossings;
    std::vector<AxisContribution> contributions;
    // Clockwise passes of the positive real axis at +oo by the arcs of
    // infinite radius: they encircle every 1/K.
    int arcEncirclements = 0;
    int openLoopRhpPoles = 0;
    // N and D share a root on the axis (or at the origin): it is a pole of
    // the closed loop for every K.
    bool commonAxisRoot = false;
    // The curve is real at every frequency: the encirclements of a 1/K off
    // the curve are `arcEncirclements` (counted on a vertical ray), and the
    // axis is cut at `bounds` (+oo first, -oo last) into intervals that the
    // curve either covers or leaves free (`covered`, one per interval).
    std::vector<double> bounds;
    std::vector<bool> covered;
    // A zero bound printed on the negative side ("-0"): the curve ends at 0
    // from a negative gain at w -> oo.
    bool zeroFromNegativeSide = false;
};

template <typename Scalar>
LoopStudy studyLoop(const std::vector<double>& num, const std::vector<double>& den);

extern template LoopStudy studyLoop<double>(const std::vector<double>&, const std::vector<double>&);
extern template LoopStudy studyLoop<long double>(const std::vector<double>&, const std::vector<double>&);

}  // namespace koru
