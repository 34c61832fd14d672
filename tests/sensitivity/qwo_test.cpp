#include "sensitivity/qwo.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/circuit_fixtures.h"
#include "sensitivity/adjoint_sensitivity.h"
#include "sensitivity/qwo_screen.h"

namespace koru {
namespace {

using test::element;

TEST(SortRoots, AscendingByAbsoluteImaginaryPlusReal) {
    struct SortCase {
        std::vector<Root> in;
        std::vector<Root> out;
    };
    const SortCase cases[] = {
        {{}, {}},
        {{{-1, 0}}, {{-1, 0}}},
        // keys 1, -3, 1: the pair lands after -3, adjacent
        {{{-1, 2}, {-3, 0}, {-1, -2}}, {{-3, 0}, {-1, -2}, {-1, 2}}},
        // a conjugate pair given apart ends up adjacent
        {{{-2, 1}, {-5, 0}, {-2, -1}, {0, 0}}, {{-5, 0}, {-2, -1}, {-2, 1}, {0, 0}}},
        // equal keys: the selection sort moves the first largest to the end
        {{{-1, 1}, {0, 0}, {-2, 2}}, {{0, 0}, {-2, 2}, {-1, 1}}},
    };
    for (const auto& c : cases) {
        std::vector<Root> roots = c.in;
        sortRoots(roots);
        EXPECT_EQ(roots, c.out);
    }
}

TEST(ClassifyRoot, OriginPartnerAndValues) {
    EXPECT_EQ(classifyRoot({0, 0}, {}), QwoRowKind::origin);
    EXPECT_EQ(classifyRoot({0, 0}, {-1, 2}), QwoRowKind::origin);
    EXPECT_EQ(classifyRoot({-1, -2}, {-1, 2}), QwoRowKind::conjugatePartner);
    EXPECT_EQ(classifyRoot({-1, 2}, {-1, 2}), QwoRowKind::values);
    // a double real pole: 0 equals the negated 0
    EXPECT_EQ(classifyRoot({-3, 0}, {-3, 0}), QwoRowKind::conjugatePartner);
    // compared in single precision
    EXPECT_EQ(classifyRoot({-0.1, -0.3}, {float(-0.1), float(0.3)}), QwoRowKind::conjugatePartner);
    EXPECT_EQ(classifyRoot({0, 2}, {}), QwoRowKind::values);
}

TEST(QwoValues, FormulasOnAndOffTheImaginaryAxis) {
    // p = -1 + 2j, dp/dx = 0.5 - 0.25j, x = 2, factor 1.
    const QwoRow row = qwoValues({-1, 2}, Complex32{.5f, -.25f}, 2, 1);
    EXPECT_FALSE(row.onImaginaryAxis);
    EXPECT_FLOAT_EQ(row.wo, std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(row.q, std::sqrt(5.0f) / 2);
    ASSERT_TRUE(row.sensitivityAvailable);
    const float wo2 = row.wo * row.wo;
    const float sWo = 2 * (.5f * -1 + -.25f * 2) / wo2;
    EXPECT_FLOAT_EQ(row.sensitivityWo, sWo);
    EXPECT_FLOAT_EQ(row.sensitivityQ, sWo - 2 * .5f / -1);

    const QwoRow axis = qwoValues({0, 3}, Complex32{.1f, .2f}, 1, 1);
    EXPECT_TRUE(axis.onImaginaryAxis);
    EXPECT_FLOAT_EQ(axis.wo, 3);
    EXPECT_TRUE(axis.sensitivityAvailable);
    EXPECT_FLOAT_EQ(axis.sensitivityWo, .2f * 3 / 9);

    // Roots far beyond single precision: Q from the double values, wo too
    // large for a single, no sensitivity, and no NaN or Inf on the row.
    struct Far {
        Root p;
        float q;
    };
    const Far far[] = {{{-1e308, 0}, .5f}, {{-1e300, 1e300}, float(std::sqrt(2.0) / 2)}, {{-1e200, 0}, .5f}};
    for (const Far& c : far) {
        const QwoRow farRow = qwoValues(c.p, Complex32{1, 0}, 1, 1);
        EXPECT_FLOAT_EQ(farRow.q, c.q) << c.p.re;
        EXPECT_FALSE(farRow.sensitivityAvailable) << c.p.re;
        for (bool pole : {true, false}) {
            const std::string text = qwoRowText(1, farRow, pole);
            EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
            EXPECT_EQ(text.find("Inf"), std::string::npos) << text;
            EXPECT_NE(text.find("no value"), std::string::npos) << text;
        }
    }

    const QwoRow none = qwoValues({-1, 0}, std::nullopt, 1, 1);
    EXPECT_FALSE(none.sensitivityAvailable);
    EXPECT_FLOAT_EQ(none.wo, 1);
    EXPECT_FLOAT_EQ(none.q, .5f);
}

// Series R-L-C into the output node: wo = 1/sqrt(LC), Q = sqrt(L/C)/R.
struct SeriesRlc {
    NetworkFunction nf = test::network({element("V1", 1, 1, 0), element("R1", .5f, 1, 2),
                                        element("L1", 1, 2, 3), element("C1", 1, 3, 0)},
                                       3, 0);
    NodeIndexTable table;
    CircuitMatrix matrix;
    DerivativeStamp stamp;
    SeriesRlc() {
        buildNodeIndex(nf, table);
        matrix = test::buildMatrix(nf, table);
    }
};

TEST(ComputeQwoRows, SeriesRlcSensitivitiesHaveTheClosedForm) {
    SeriesRlc c;
    const double im = std::sqrt(1 - 1.0 / 16);
    // sorted pole list as the screen holds it: -0.25 - 0.97j first
    const std::vector<Root> poles{{-.25, -im}, {-.25, im}};
    struct Expect {
        int element;
        double sQ, sWo;
    };
    for (const Expect e : {Expect{2, -1, 0}, Expect{3, .5, -.5}, Expect{4, -.5, -.5}}) {
        ASSERT_EQ(buildDerivativeStamp(c.nf, c.table, e.element, c.matrix.matrixSize, c.stamp),
                  StampStatus::ok);
        const auto rows = computeQwoRows(poles, c.matrix, c.table, c.stamp, 1);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].kind, QwoRowKind::values);
        EXPECT_NEAR(rows[0].wo, 1, 1e-6);
        EXPECT_NEAR(rows[0].q, 2, 1e-6);
        ASSERT_TRUE(rows[0].sensitivityAvailable);
        EXPECT_NEAR(rows[0].sensitivityQ, e.sQ, 2e-5) << "element " << e.element;
        EXPECT_NEAR(rows[0].sensitivityWo, e.sWo, 2e-5) << "element " << e.element;
        EXPECT_EQ(rows[1].kind, QwoRowKind::conjugatePartner);
    }
}

TEST(ComputeQwoRows, FactorZeroGivesZeroSensitivities) {
    SeriesRlc c;
    buildDerivativeStamp(c.nf, c.table, 3, c.matrix.matrixSize, c.stamp);
    const double im = std::sqrt(1 - 1.0 / 16);
    const auto rows = computeQwoRows({{-.25, im}}, c.matrix, c.table, c.stamp, 0);
    ASSERT_TRUE(rows[0].sensitivityAvailable);
    EXPECT_EQ(rows[0].sensitivityQ, 0);
    EXPECT_EQ(rows[0].sensitivityWo, 0);
    EXPECT_NEAR(rows[0].q, 2, 1e-6);
}

TEST(ComputeQwoRows, RowKindsOfAListWithOriginDoubleRootAndSharedKey) {
    SeriesRlc c;
    buildDerivativeStamp(c.nf, c.table, 2, c.matrix.matrixSize, c.stamp);
    const std::vector<Root> roots{
        {0, 0},      // origin: dashes
        {-2, 0},     // computed
        {-2, 0},     // double real root: partner
        {-1, -1},    // computed
        {-.5, -.5},  // same key as the pair, sits between: computed
        {-1, 1},     // no longer next to its partner: computed again
        {0, 1.5},    // imaginary axis
    };
    const auto rows = computeQwoRows(roots, c.matrix, c.table, c.stamp, 1);
    const QwoRowKind expected[] = {QwoRowKind::origin, QwoRowKind::values,
                                   QwoRowKind::conjugatePartner, QwoRowKind::values,
                                   QwoRowKind::values, QwoRowKind::values, QwoRowKind::values};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].kind, expected[i]) << "row " << i;
    EXPECT_TRUE(rows[6].onImaginaryAxis);
    EXPECT_FLOAT_EQ(rows[6].wo, 1.5f);
    EXPECT_NEAR(rows[3].sensitivityWo, rows[5].sensitivityWo, 1e-6);
}

TEST(ComputeQwoRows, PreviousRootStartsAtOriginForEachList) {
    SeriesRlc c;
    buildDerivativeStamp(c.nf, c.table, 2, c.matrix.matrixSize, c.stamp);
    // A first root (0, -0) is at the origin, never a partner of the start value.
    const auto rows = computeQwoRows({{-1, 0}}, c.matrix, c.table, c.stamp, 1);
    EXPECT_EQ(rows[0].kind, QwoRowKind::values);
}

}  // namespace
}  // namespace koru
