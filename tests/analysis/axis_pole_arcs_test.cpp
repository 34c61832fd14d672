// Regression loops for the arcs of infinite radius at poles on the
// frequency axis: each loop's count of passes of the positive real axis by
// the arcs, pinned, and its criterion's verdicts against the exact
// Routh-Hurwitz test of the closed loop (in double and long double).
#include <gtest/gtest.h>

#include "analysis/loop_study.h"
#include "analysis/nyquist_intervals.h"
#include "loop_checks.h"

namespace koru {
namespace {

using test::Poly;
using test::times;

TEST(AxisPoleArcs, NamedLoops) {
    struct Case {
        const char* name;
        Poly num, den;
        int arcEncirclements;  // clockwise passes of the positive real axis at +oo
    };
    const Poly doubleAxisPair = times({1, 0, 1}, {1, 0, 1});
    const Case cases[] = {
        {"1/(s^2+1)", {1}, {1, 0, 1}, 1},
        {"(s+1)/(s^2+1)", {1, 1}, {1, 0, 1}, 2},
        {"1/(s(s^2+4))", {1}, {0, 4, 0, 1}, 1},
        {"(s+1)/(s(s^2+4))", {1, 1}, {0, 4, 0, 1}, 1},
        {"(s+1)^2/(s(s^2+4))", {1, 2, 1}, {0, 4, 0, 1}, 3},
        {"1/((s^2+1)^2 (s+1))", {1}, times(doubleAxisPair, {1, 1}), 2},
        {"(s+2)/(s^2+1)^2", {2, 1}, doubleAxisPair, 2},
        {"1/(s^2+1)^2", {1}, doubleAxisPair, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoopStudy study = studyLoop<double>(c.num, c.den);
        EXPECT_EQ(study.arcEncirclements, c.arcEncirclements);
        EXPECT_EQ(studyLoop<long double>(c.num, c.den).arcEncirclements, c.arcEncirclements);
        test::expectVerdictsMatchRouth(c.num, c.den, nyquistIntervals(c.num, c.den));
        test::expectVerdictsMatchRouth(c.num, c.den, nyquistIntervalsAs<long double>(c.num, c.den));
    }
}

}  // namespace
}  // namespace koru
