// The Nyquist criterion for the loop of P(s) = N(s)/D(s) with a constant
// gain K fed back: the closed loop has the characteristic polynomial
// D(s) - K N(s), and its critical point is 1/K on the real axis. The
// crossings of the real axis over the whole of 0 < w < oo (not only a
// plotted range), the ends P(0) and P(oo) and the arcs of infinite radius
// (poles at the origin, on the axis, a numerator degree above the
// denominator's) cut the axis into intervals of 1/K; within one the number
// of clockwise encirclements N of 1/K is fixed, and the closed loop has
// Z = P + N poles in the right half plane, P being those of D (counted
// before any factor common to N and D is cancelled, since such a factor is a
// root of D - K N for every K).
//
// In each interval: stable when Z = 0 and no closed-loop pole lies on the
// axis. Poles on the axis for every K of an interval ("marginal") come from
// a factor of N and D with a root on the axis, or, when P(jw) is real at
// every frequency, from the intervals the curve itself covers.
#pragma once

#include <vector>

namespace koru {

struct CriterionInterval {
    double invKFrom = 0;  // upper bound of 1/K (+infinity for the first)
    double invKTo = 0;    // lower bound (-infinity for the last)
    bool stable = false;
    // Closed-loop poles in the open right half plane (-1: not known, in a
    // marginal interval of a curve that lies on the real axis).
    int closedLoopRhpPoles = 0;
    bool marginal = false;  // closed-loop poles on the axis for every 1/K inside
    int encirclements = 0;  // clockwise encirclements N of 1/K
};

struct LoopCriterion {
    int openLoopRhpPoles = 0;
    std::vector<CriterionInterval> intervals;  // from +oo down to -oo
};

template <typename Scalar>
LoopCriterion nyquistIntervalsAs(const std::vector<double>& num, const std::vector<double>& den);

inline LoopCriterion nyquistIntervals(const std::vector<double>& num, const std::vector<double>& den) {
    return nyquistIntervalsAs<double>(num, den);
}

extern template LoopCriterion nyquistIntervalsAs<double>(const std::vector<double>&,
                                                         const std::vector<double>&);
extern template LoopCriterion nyquistIntervalsAs<long double>(const std::vector<double>&,
                                                              const std::vector<double>&);

}  // namespace koru
