/*
 * Checks the verdict of the pole test and the text line for a single pole. Each table row gives a
 * pole list and a numerator degree, withPoles turns them into a function, and the report is
 * compared field by field. The text test needs no function.
 */
#include "stability/realizability.h"

#include <gtest/gtest.h>

namespace koru {
namespace {

// The coefficients are all 1.0 and do not describe the given poles; only their number fits the
// degrees n and m. The expected results therefore follow from the pole list and the two degrees
// alone.
NetworkFunction withPoles(std::vector<Root> poles, int n) {
    NetworkFunction fn;
    fn.poles = std::move(poles);
    const int m = static_cast<int>(fn.poles.size());
    fn.params[BlockEntry::NumeratorDegree] = static_cast<float>(n);
    fn.params[BlockEntry::DenominatorDegree] = static_cast<float>(m);
    fn.numerator.assign(static_cast<size_t>(n) + 1, 1.0);
    fn.denominator.assign(static_cast<size_t>(m) + 1, 1.0);
    return fn;
}

using R = RealizabilityReport;

TEST(Realizability, Cases) {
    struct Case {
        const char* name;
        std::vector<Root> poles;
        int n;
        unsigned failures;
        std::vector<int> positive;
        int p, q;
    };
    // Pole positions count from 1, and p = q = 0 means no double pole. In "j, j" the equal poles
    // stand at 1 and 3, so comparing neighbours would not be enough.
    const Case cases[] = {
        {"stable list", {{-1, 0}, {-2, 1}, {-2, -1}}, 0, 0, {}, 0, 0},
        {"pole at +0.5", {{-1, 0}, {0.5, 0}}, 0, R::positiveRealPart, {2}, 0, 0},
        {"+-j once each", {{0, 1}, {0, -1}, {-1, 0}}, 1, 0, {}, 0, 0},
        {"j, j", {{0, 1}, {-3, 0}, {0, 1}}, 0, R::doubleImaginaryPole, {}, 1, 3},
        {"double pole at the origin", {{0, 0}, {0, 0}}, 0, R::doubleImaginaryPole, {}, 1, 2},
        {"real part 1E-300 is not on the axis", {{1e-300, 1}, {0, 1}}, 0, R::positiveRealPart, {1},
         0, 0},
        {"n - m = 1", {{-1, 0}}, 2, 0, {}, 0, 0},
        {"n - m = 2", {{-1, 0}}, 3, R::degreeExcess, {}, 0, 0},
        {"all three",
         {{-1, 0}, {0.5, 2}, {0, 3}, {2, 0}, {0, 3}},
         7,
         R::positiveRealPart | R::doubleImaginaryPole | R::degreeExcess,
         {2, 4},
         3,
         5},
        {"no poles", {}, 0, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const RealizabilityReport r = testRealizability(withPoles(c.poles, c.n));
        EXPECT_EQ(r.failures, c.failures) << c.name;
        EXPECT_EQ(r.stable(), c.failures == 0) << c.name;
        EXPECT_EQ(r.positivePoles, c.positive) << c.name;
        EXPECT_EQ(r.firstDoublePole, c.p) << c.name;
        EXPECT_EQ(r.secondDoublePole, c.q) << c.name;
        // Checked for passing cases too, where it can be negative: "stable list" gives 0 - 3 = -3.
        EXPECT_EQ(r.excess, c.n - static_cast<int>(c.poles.size())) << c.name;
    }
}

TEST(Realizability, PoleLineText) {
    EXPECT_EQ(realizabilityPoleText(Root{-1, 0}), " -1.00000E+00  +0.00000E+00 ");
    EXPECT_EQ(realizabilityPoleText(Root{-2, 1}), " -2.00000E+00  +1.00000E+00 ");
    EXPECT_EQ(realizabilityPoleText(Root{0.5, -0.125}), " +5.00000E-01  -1.25000E-01 ");
}

}  // namespace
}  // namespace koru
