#include "stability/margins.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "common/number_format.h"
#include "loop_fixtures.h"
#include "stability/nyquist_transform.h"

namespace koru {
namespace {

using test::logGrid;
using test::makeFunction;
using test::Poly;

using test::Sweep;

TEST(Marks, BitPatterns) {
    EXPECT_EQ(std::bit_cast<uint32_t>(zeroFrequencyMark), 0x0040001Du);
    EXPECT_NEAR(zeroFrequencyMark, 5.877512e-39f, 1e-44f);
}

TEST(UnitCrossings, PhaseMarginOfTwoOverSPlusOne) {
    const Sweep sweep({2}, {1, 1}, 0.01f, 100.0f, 100);
    const MarginList list = sweep.margins().unitCrossings;
    ASSERT_EQ(list.count(), 1);
    ASSERT_EQ(list.rows.size(), 1u);  // the results only, from index 0
    EXPECT_NEAR(list.rows[0].frequency, std::sqrt(3.0), 3e-7);
    EXPECT_NEAR(decibels(list.rows[0].magnitude), 0.0, 1e-5);
    EXPECT_NEAR(shownPhase(list.rows[0].phase), -60.0, 1e-4);
    EXPECT_EQ(marginFrequencyText(list.rows[0].frequency), "\x10 1.73E+00");
    EXPECT_EQ(marginPhaseText(list.rows[0].phase), formatPictureSingle(" +###.##", -60.0f));
}

// Above w = 4 neighbouring singles are more than 3E-07 apart: the bisection
// must stop when its midpoint is one of its ends.
TEST(UnitCrossings, BisectionEndsWhereSinglesAreSparse) {
    const Sweep sweep({10}, {1, 1}, 0.01f, 100.0f, 100);
    const MarginList list = sweep.margins().unitCrossings;
    ASSERT_EQ(list.count(), 1);
    EXPECT_NEAR(list.rows[0].frequency, std::sqrt(99.0), 2e-6);
    EXPECT_NEAR(shownPhase(list.rows[0].phase), -84.26, 0.005);

    // The same far out: 1000/(s+1) crosses at w = 999.9995.
    const Sweep far({1000}, {1, 1}, 1.0f, 10000.0f, 50);
    const MarginList farList = far.margins().unitCrossings;
    ASSERT_EQ(farList.count(), 1);
    EXPECT_NEAR(farList.rows[0].frequency, std::sqrt(999999.0), 1e-4);
}

TEST(UnitCrossings, EndPointsOnTheUnitCircle) {
    // (s+2)/(s+1)... no: |P(0)| = 1 with P = (2s+1)/(s+1): P(0) = 1, P(inf) = 2.
    const Sweep start({1, 2}, {1, 1}, 0.1f, 10.0f, 20);
    const MarginList a = start.margins().unitCrossings;
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(a.rows[0].frequency, zeroFrequencyMark);
    EXPECT_EQ(a.rows[0].magnitude, 1.0f);
    EXPECT_EQ(marginFrequencyText(a.rows[0].frequency), "\x10  +0     ");

    // P = (s+2)/(s+1): P(inf) = 1, recorded with the direction row N + 3.
    const Sweep end({2, 1}, {1, 1}, 0.1f, 10.0f, 20);
    const MarginList b = end.margins().unitCrossings;
    ASSERT_EQ(b.count(), 1);
    EXPECT_EQ(b.rows[0].frequency, infinityMark);
    EXPECT_EQ(marginFrequencyText(b.rows[0].frequency), "\x10  +oo    ");
}

// 5/(s+3) has |P| = 1 exactly at the grid point w = 4: both intervals around
// it see the sign change and find the same crossing, which is kept once.
TEST(UnitCrossings, GridPointOnTheCircleGivesOneEntry) {
    const Sweep sweep(makeFunction({5}, {3, 1}), {1.0f, 4.0f, 8.0f}, SweepBounds{1.0f, 8.0f});
    ASSERT_EQ(sweep.table.points[1].magnitude, 1.0f);
    const MarginList list = sweep.margins().unitCrossings;
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.rows[0].frequency, 4.0f);
    EXPECT_EQ(list.rows[0].magnitude, 1.0f);
}

// The real axis is searched from w = 0: the crossing at sqrt 3 is found
// inside the grid and below its first point (a sweep from 2).
TEST(AxisCrossings, ThirdOrderLowPass) {
    const Sweep sweeps[] = {Sweep({1}, {1, 3, 3, 1}, 0.1f, 10.0f, 100),
                            Sweep({1}, {1, 3, 3, 1}, 2.0f, 100.0f, 50)};
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.grid.front());
        const AxisCrossings axis = sweep.margins().axis;
        EXPECT_EQ(axis.outside, 0);
        ASSERT_EQ(axis.negative.count(), 1);
        const MarginRow& g = axis.negative.rows[0];
        EXPECT_NEAR(g.frequency, std::sqrt(3.0), 1e-6);
        EXPECT_NEAR(g.magnitude, 0.125, 1e-6);
        EXPECT_NEAR(decibels(g.magnitude), -18.06, 0.005);
        EXPECT_NEAR(g.phase, 180.0, 1e-3);

        // The end points: w = 0 at 0 dB and w = infinity at magnitude 0.
        ASSERT_EQ(axis.positive.count(), 2);
        EXPECT_EQ(axis.positive.rows[0].frequency, zeroFrequencyMark);
        EXPECT_EQ(axis.positive.rows[0].magnitude, 1.0f);
        EXPECT_EQ(marginFrequencyText(axis.positive.rows[0].frequency), "\x10  +0     ");
        EXPECT_EQ(marginMagnitudeText(axis.positive.rows[0].magnitude),
                  formatPictureSingle("  ##.##^^^^", 0.0f));
        EXPECT_EQ(axis.positive.rows[1].frequency, infinityMark);
        EXPECT_EQ(axis.positive.rows[1].magnitude, 0.0f);
        EXPECT_EQ(marginMagnitudeText(0.0f), "    -oo    ");
    }
}

// End points of phase 180 lie on the real axis too. -3/(s+2): P(0) = -1.5,
// P(inf) = 0, both at phase 180; the curve leaves -1.5 along the axis, which
// must not be refined into a crossing near w = 0.
TEST(AxisCrossings, EndPointsOfPhase180AreRecorded) {
    for (float lower : {0.01f, 1e-5f}) {
        const Sweep sweep({-3}, {2, 1}, lower, 100.0f, 100);
        const AxisCrossings axis = sweep.margins().axis;
        EXPECT_EQ(axis.positive.count(), 0) << lower;
        ASSERT_EQ(axis.negative.count(), 2) << lower;
        EXPECT_EQ(axis.negative.rows[0].frequency, zeroFrequencyMark);
        EXPECT_EQ(axis.negative.rows[0].magnitude, 1.5f);
        EXPECT_EQ(axis.negative.rows[0].phase, 180.0f);
        EXPECT_EQ(axis.negative.rows[1].frequency, infinityMark);
        EXPECT_EQ(axis.negative.rows[1].magnitude, 0.0f);
        EXPECT_EQ(marginPhaseText(180.0f), formatPictureSingle(" +###.##", 180.0f));
    }
}

// A zero on the frequency axis: the curve of (s^2+1)/(s+1)^3 passes
// through the origin at w = 1 (the phase jumps by 180 there), which is a
// crossing of the real axis at magnitude 0; the crossing at w = sqrt 3
// (|P| = 0.25, phase 0) is kept. (The grid search dropped the pass through
// the origin as a "phase jump", and the criterion lost the bound 1/K = 0.)
TEST(AxisCrossings, ZeroOnTheAxisIsAPassThroughTheOrigin) {
    const Sweep sweep({1, 0, 1}, {1, 3, 3, 1}, 0.01f, 100.0f, 100);
    const AxisCrossings axis = sweep.margins().axis;
    EXPECT_EQ(axis.negative.count(), 0);
    // The crossings by frequency first, then the end points w = 0 and w = infinity.
    ASSERT_EQ(axis.positive.count(), 4);
    EXPECT_NEAR(axis.positive.rows[0].frequency, 1.0, 1e-7);
    EXPECT_EQ(axis.positive.rows[0].magnitude, 0.0f);
    EXPECT_NEAR(axis.positive.rows[1].frequency, std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(axis.positive.rows[1].magnitude, 0.25, 1e-6);
    EXPECT_EQ(axis.positive.rows[2].frequency, zeroFrequencyMark);
    EXPECT_EQ(axis.positive.rows[3].frequency, infinityMark);
}

// ((1 - s)/(1 + s))^20 is an all-pass: |P| = 1 at every frequency, so there
// is no single crossing of the unit circle; only the end point w = 0, where
// the single-precision |P| is exactly 1, is listed. (The grid search found
// a sign change of |P| - 1 at nearly every grid point and filled the list.)
// The phase winds -40 atan(w): 10 crossings of each half axis below w = 100,
// the first negative one at atan(w) = 4.5 degrees.
TEST(MarginLists, AllPassHasNoUnitCrossings) {
    const Sweep sweep(test::power({1, -1}, 20), test::power({1, 1}, 20), 0.01f, 100.0f, 1200);
    const Margins m = sweep.margins();
    ASSERT_EQ(m.unitCrossings.count(), 1);
    EXPECT_EQ(m.unitCrossings.rows[0].frequency, zeroFrequencyMark);
    ASSERT_EQ(m.axis.negative.count(), 10);
    EXPECT_NEAR(m.axis.negative.rows[0].frequency, std::tan(4.5 * M_PI / 180), 1e-6);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_NEAR(std::atan(m.axis.negative.rows[size_t(i - 1)].frequency) * 180 / M_PI, 4.5 + 9 * (i - 1), 1e-4);
    }
}

// The resonance ladder crosses the unit circle about twenty times in the
// plotted range: the list keeps 19, each on the circle within single
// precision, in increasing frequency.
TEST(MarginLists, AtMost19UnitCrossings) {
    const test::Ladder ladder = test::resonanceLadder();
    const Sweep sweep(ladder.num, ladder.den, 0.03f, 50.0f, 600);
    const MarginList list = sweep.margins().unitCrossings;
    ASSERT_EQ(list.count(), 19);
    for (int i = 1; i <= 19; ++i) {
        EXPECT_NEAR(list.rows[size_t(i - 1)].magnitude, 1.0, 1e-5) << i;
        if (i > 1) {
            EXPECT_GT(list.rows[size_t(i - 1)].frequency, list.rows[size_t(i - 2)].frequency);
        }
    }
}

// -(ten lightly damped zero pairs) / (s (ten pole pairs)), interlaced: the
// phase swings between 90 and 270 ten times, crossing the negative real axis
// 20 times. The list keeps the first 19; later findings are not kept.
TEST(MarginLists, AtMost19AxisCrossingsOnOneSide) {
    Poly num{-1};
    Poly den{0, 1};
    for (int k = 0; k < 10; ++k) {
        const double a = std::pow(10.0, -1.3 + 0.28 * k);
        const double b = a * std::pow(10.0, 0.14);
        num = test::multiply(num, {a * a, 0.2 * a, 1});
        den = test::multiply(den, {b * b, 0.2 * b, 1});
    }
    const Sweep sweep(num, den, 0.03f, 50.0f, 1200);
    const AxisCrossings axis = sweep.margins().axis;
    EXPECT_EQ(axis.positive.count(), 0);
    ASSERT_EQ(axis.negative.count(), 19);
    for (int i = 2; i <= 19; ++i) {
        EXPECT_GT(axis.negative.rows[size_t(i - 1)].frequency, axis.negative.rows[size_t(i - 2)].frequency);
        EXPECT_NEAR(axis.negative.rows[size_t(i - 1)].phase, 180.0, 0.01);
    }
}

TEST(MarginLists, PoleOnTheGridStaysFinite) {
    // 1/((s^2+1)(s+1)) on a grid that holds w = 1 exactly.
    const Sweep sweep(makeFunction({1}, {1, 1, 1, 1}), test::linearGrid(0.5f, 1.5f, 11),
                      SweepBounds{0.5f, 1.5f});
    const Margins m = sweep.margins();
    for (const MarginList* list : {&m.unitCrossings, &m.axis.positive, &m.axis.negative}) {
        for (int i = 1; i <= list->count(); ++i) {
            EXPECT_FALSE(std::isnan(list->rows[size_t(i - 1)].magnitude));
            EXPECT_FALSE(std::isnan(list->rows[size_t(i - 1)].phase));
        }
    }
}

TEST(MarginTexts, SpecialFields) {
    EXPECT_EQ(marginFrequencyText(0.0f), "\x10   0     ");
    EXPECT_EQ(marginFrequencyText(zeroFrequencyMark), "\x10  +0     ");
    EXPECT_EQ(marginFrequencyText(infinityMark), "\x10  +oo    ");
    EXPECT_EQ(marginFrequencyText(-infinityMark * 1.5f), "\x10  -oo    ");
    EXPECT_EQ(marginMagnitudeText(infinityMark), "    +oo    ");
    EXPECT_EQ(marginMagnitudeText(0.125f), formatPictureSingle("  ##.##^^^^", -18.0618f));
}

}  // namespace
}  // namespace koru
