#include "circuit/element_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "support/circuit_fixtures.h"

namespace koru {
namespace {

using test::element;

// What tolscan counts when it looks for an inductor's branch row, and which
// elements it accepts: the table must say the same for every letter.
TEST(ElementKinds, CountExtraUnknownsAndAcceptSensitivitiesAsTolscanDoes) {
    struct Case {
        const char* name;
        const char* code;
        int extra;
        bool sensitivity;
    };
    const Case cases[] = {
        {"R1", "", 0, true},       {"G1", "", 0, true},      {"C1", "", 0, true},
        {"L1", "", 1, true},       {"V1", "", 1, false},     {"N1", "", 1, false},
        {"P1", "", 1, false},      {"S1", "", 1, false},     {"T1", "", 1, false},
        {"O1", "IDEAL", 1, false}, {"O1", "ideal", 1, false}, {"O1", "", 2, false},
        {"O1", "UA741", 2, false}, {"I1", "", 0, false},     {"Y1", "", 0, false},
        {"F1", "V1", 0, false},    {"K1", "L1 L2", 0, false}, {"E1", "", 0, false},
        {"H1", "", 0, false},      {"X1", "", 0, false},     {"r1", "", 0, false},
        {"", "", 0, false},
    };
    for (const Case& c : cases) {
        const ElementRecord r = element(c.name, 1, 1, 0, 0, 0, c.code);
        EXPECT_EQ(extraUnknowns(r), c.extra) << c.name << " " << c.code;
        EXPECT_EQ(isSensitivityKind(r), c.sensitivity) << c.name << " " << c.code;
    }
}

TEST(ElementKinds, NetlistLettersNeverBecomeAConductanceOrAMiscountedBranch) {
    for (const ElementKind& kind : elementKinds()) {
        if (kind.netlistLetter == 0) continue;
        EXPECT_EQ(findNetlistKind(kind.netlistLetter), &kind) << kind.netlistLetter;
        // The written letter is found again with the same count of rows.
        const ElementRecord r =
            element(std::string(1, kind.letter) + "1", 1, 1, 0, 0, 0, std::string(kind.code));
        EXPECT_EQ(findKind(r), &kind) << kind.letter;
        EXPECT_EQ(extraUnknowns(r), kind.extraUnknowns) << kind.letter;
    }
    // A SPICE G is a voltage-controlled current source, never tolscan's G.
    ASSERT_NE(findNetlistKind('G'), nullptr);
    EXPECT_NE(findNetlistKind('G')->letter, 'G');
    EXPECT_FALSE(findNetlistKind('G')->sensitivity);
    // Controlled sources with an output branch carry a letter with one row.
    for (char spice : {'E', 'H'}) {
        const ElementKind* kind = findNetlistKind(spice);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->extraUnknowns, 1);
        EXPECT_NE(std::string("VNPLST").find(kind->letter), std::string::npos) << spice;
    }
    EXPECT_EQ(findNetlistKind('Q'), nullptr);
}

}  // namespace
}  // namespace koru

namespace koru {
namespace {

// The traits the importer and the double derivatives read, against the
// stamp each kind enters the matrix with.
TEST(ElementKindTraits, FollowTheStamps) {
    for (const ElementKind& kind : elementKinds()) {
        SCOPED_TRACE(std::string(1, kind.letter) + std::string(kind.code));
        const StampRule s = kind.stamp;
        EXPECT_EQ(kind.has(ElementTrait::scalesWithFrequency), s == StampRule::capacitor || s == StampRule::inductor);
        EXPECT_EQ(kind.has(ElementTrait::setsBranchVoltage),
                  s == StampRule::voltageSource || s == StampRule::vcvs || s == StampRule::ccvs);
        EXPECT_EQ(kind.has(ElementTrait::isSource), s == StampRule::voltageSource || s == StampRule::currentSource);
        EXPECT_EQ(kind.has(ElementTrait::isNullor), s == StampRule::nullor);
        EXPECT_EQ(kind.has(ElementTrait::joinsNoNodes), s == StampRule::coupling);
        const bool controlled = s == StampRule::vcvs || s == StampRule::vccs || s == StampRule::cccs ||
                                s == StampRule::ccvs || s == StampRule::coupling;
        EXPECT_EQ(kind.has(ElementTrait::hasValueDerivative), kind.derivative != DerivativeRule::none || controlled);
    }
}

}  // namespace
}  // namespace koru
