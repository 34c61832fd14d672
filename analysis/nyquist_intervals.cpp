#include "analysis/nyquist_intervals.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/loop_study.h"

namespace koru {

namespace {

CriterionInterval makeInterval(double from, double to, int encirclements, int rhpOpenLoop,
                               bool marginal) {
    CriterionInterval r;
    r.invKFrom = from;
    r.invKTo = to;
    r.encirclements = encirclements;
    r.closedLoopRhpPoles = rhpOpenLoop + encirclements;
    r.marginal = marginal;
    r.stable = !marginal && r.closedLoopRhpPoles == 0;
    return r;
}

}  // namespace

template <typename Scalar>
LoopCriterion nyquistIntervalsAs(const std::vector<double>& num, const std::vector<double>& den) {
    const LoopStudy s = studyLoop<Scalar>(num, den);
    const double inf = std::numeric_limits<double>::infinity();
    LoopCriterion out;
    out.openLoopRhpPoles = s.openLoopRhpPoles;

    if (s.crossings.realAxisEverywhere) {
        for (size_t i = 0; i + 1 < s.bounds.size(); ++i) {
            const bool covered = s.covered[i];
            CriterionInterval r = makeInterval(s.bounds[i], s.bounds[i + 1], s.arcEncirclements,
                                               s.openLoopRhpPoles, covered || s.commonAxisRoot);
            if (covered) r.closedLoopRhpPoles = -1;  // poles on the axis: the count is not known
            out.intervals.push_back(r);
        }
        return out;
    }

    // Distinct boundary values from right to left; each is passed by the
    // sum of the weights of the contributions at it.
    std::vector<AxisContribution> cs = s.contributions;
    std::sort(cs.begin(), cs.end(), [](const AxisContribution& a, const AxisContribution& b) {
        return a.value > b.value;
    });
    int count = s.arcEncirclements;
    double upper = inf;
    for (size_t i = 0; i < cs.size();) {
        const double v = cs[i].value;
        if (std::isinf(v)) {  // an end at infinite magnitude bounds nothing
            ++i;
            continue;
        }
        int passed = 0;
        size_t j = i;
        for (; j < cs.size() && cs[j].value == v; ++j) passed += cs[j].weight;
        // 0 reads "-0" when the only pass there is the end w -> oo of a
        // negative gain.
        const double bound = v == 0 ? ((s.zeroFromNegativeSide && j - i == 1) ? -0.0 : 0.0) : v;
        out.intervals.push_back(makeInterval(upper, bound, count, s.openLoopRhpPoles, s.commonAxisRoot));
        count += passed;
        upper = bound;
        i = j;
    }
    out.intervals.push_back(makeInterval(upper, -inf, count, s.openLoopRhpPoles, s.commonAxisRoot));
    return out;
}

template LoopCriterion nyquistIntervalsAs<double>(const std::vector<double>&, const std::vector<double>&);
template LoopCriterion nyquistIntervalsAs<long double>(const std::vector<double>&,
                                                       const std::vector<double>&);

}  // namespace koru
