// koru-analyze margins and criterion, read back through a JSON parser and a
// CSV reader, against the curve itself (|P| = 1 and Im P = 0 where the
// crossings are said to be, and a sign change of each between neighbouring
// points of a dense sweep matched by a crossing), against loopcheck's own
// searches, and the verdicts against the roots of the closed loop D - K N.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "analyze_support.h"
#include "stability/loop_fixtures.h"

namespace koru::test {
namespace {

using Complex = std::complex<double>;

Complex valueAt(const NetworkFunction& fn, double w) {
    const Complex s(0, w);
    Complex n = 0, d = 0;
    for (size_t k = fn.numerator.size(); k-- > 0;) n = n * s + fn.numerator[k];
    for (size_t k = fn.denominator.size(); k-- > 0;) d = d * s + fn.denominator[k];
    return n / d;
}

// Seeded random loops: stable and unstable poles, gains that make the curve
// cross the unit circle and the negative real axis.
std::vector<NetworkFunction> randomLoops() {
    std::mt19937 random(4747);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<NetworkFunction> loops;
    for (int trial = 0; trial < 16; ++trial) {
        std::vector<Root> poles, zeros;
        const int real = 1 + static_cast<int>(unit(random) * 3);
        for (int k = 0; k < real; ++k) {
            const double sign = trial % 5 == 4 && k == 0 ? 1 : -1;  // some open-loop RHP poles
            poles.push_back({sign * std::pow(10.0, -1 + 2 * unit(random)), 0});
        }
        if (unit(random) < 0.6) {
            const double wo = std::pow(10.0, -1 + 2 * unit(random));
            const double q = 0.55 + 5 * unit(random);
            const double re = -wo / (2 * q);
            poles.push_back({re, std::sqrt(wo * wo - re * re)});
            poles.push_back({re, -std::sqrt(wo * wo - re * re)});
        }
        if (unit(random) < 0.5) zeros.push_back({-std::pow(10.0, -1 + 2 * unit(random)), 0});
        const double gain = std::pow(10.0, 2 * unit(random));
        NetworkFunction fn = makeNetworkFunction(polynomialFromRoots(zeros, 1), polynomialFromRoots(poles, 1), zeros, poles);
        // Scale N so that |P(0)| = gain.
        const double dc = std::abs(fn.numerator[0] / fn.denominator[0]);
        for (double& c : fn.numerator) c *= gain / dc;
        loops.push_back(fn);
    }
    // Textbook: 2/(s+1) (no margins), 10/(s+1)^3 (unstable), K/(s(s+1)) (pole at the origin).
    loops.push_back(makeNetworkFunction({2}, {1, 1}, {}, {{-1, 0}}));
    loops.push_back(makeNetworkFunction({10}, {1, 3, 3, 1}, {}, {{-1, 0}, {-1, 0}, {-1, 0}}));
    loops.push_back(makeNetworkFunction({4}, {0, 1, 1}, {}, {{0, 0}, {-1, 0}}));
    return loops;
}

TEST(MarginsCommand, CrossingsLieOnTheCurveAndMissNoneOfADenseSweep) {
    int trial = 0;
    for (const NetworkFunction& fn : randomLoops()) {
        SCOPED_TRACE(testing::Message() << "loop " << trial++);
        const std::string folder = writeDataFolder(fn);
        const BothFormats run = runBothFormats({"margins", folder});
        ASSERT_TRUE(run.ok);
        const nlohmann::json& json = run.json;
        const auto& unit = json["unit_circle_crossings"];
        const auto& axis = json["real_axis_crossings"];
        for (const auto& c : unit) {
            const Complex p = valueAt(fn, c["w"]);
            EXPECT_NEAR(std::abs(p), 1.0, 1e-9);
            EXPECT_NEAR(std::remainder(std::arg(p) * 180 / std::numbers::pi - c["phase_deg"].get<double>(), 360.0), 0, 1e-7);
        }
        for (const auto& c : axis) {
            if (c["pass"] != "finite") continue;
            const Complex p = valueAt(fn, c["w"]);
            EXPECT_NEAR(p.imag(), 0.0, 1e-9 * std::abs(p));
            EXPECT_NEAR(p.real(), c["value"].get<double>(), 1e-9 * std::abs(p));
            EXPECT_NEAR(c["db"].get<double>(), 20 * std::log10(std::abs(p)), 1e-8);
        }
        // A dense sweep: each sign change of |P| - 1 and of Im P between
        // neighbours has a crossing between them.
        double previousW = 1e-4;
        Complex previous = valueAt(fn, previousW);
        for (int i = 1; i <= 4000; ++i) {
            const double w = 1e-4 * std::pow(10.0, 8.0 * i / 4000);
            const Complex p = valueAt(fn, w);
            auto within = [&](const nlohmann::json& list) {
                for (const auto& c : list)
                    if (c["w"].get<double>() >= previousW && c["w"].get<double>() <= w) return true;
                return false;
            };
            if ((std::abs(p) - 1) * (std::abs(previous) - 1) < 0) {
                EXPECT_TRUE(within(unit)) << "|P| = 1 between w = " << previousW << " and " << w;
            }
            if (p.imag() * previous.imag() < 0) {
                EXPECT_TRUE(within(axis)) << "Im P = 0 between w = " << previousW << " and " << w;
            }
            previousW = w;
            previous = p;
        }
        // Gain and phase margins from the crossings, and the CSV the same.
        for (const auto& g : json["gain_margins"]) {
            EXPECT_LT(g["value"].get<double>(), 0);
            EXPECT_NEAR(g["margin_db"].get<double>(), -20 * std::log10(-g["value"].get<double>()), 1e-9);
        }
        for (const auto& p : json["phase_margins"]) {
            EXPECT_NEAR(std::remainder(p["margin_deg"].get<double>() - 180 - p["phase_deg"].get<double>(), 360.0), 0, 1e-9);
        }
        size_t unitRecords = 0, axisRecords = 0, gainRecords = 0;
        for (size_t r = 0; r < run.csv.records.size(); ++r) {
            const std::string kind = run.csv.text(r, "kind");
            if (kind == "unit_circle") {
                EXPECT_EQ(run.csv.number(r, "w"), unit[unitRecords++]["w"].get<double>());
            } else if (kind == "real_axis") {
                EXPECT_EQ(run.csv.number(r, "w"), axis[axisRecords++]["w"].get<double>());
            } else if (kind == "gain_margin") {
                EXPECT_EQ(run.csv.number(r, "margin_db"), json["gain_margins"][gainRecords++]["margin_db"].get<double>());
            }
        }
        EXPECT_EQ(unitRecords, unit.size());
        EXPECT_EQ(axisRecords, axis.size());
        EXPECT_EQ(gainRecords, json["gain_margins"].size());
        // The vector margin is no farther from -1 than any point of the sweep.
        const double distance = json["vector_margin"]["distance"];
        for (int i = 0; i <= 2000; ++i) {
            const double w = 1e-4 * std::pow(10.0, 8.0 * i / 2000);
            EXPECT_LE(distance, std::abs(1.0 + valueAt(fn, w)) + 1e-9);
        }
    }
}

TEST(MarginsCommand, LoopchecksCrossingsAreAmongThem) {
    // loopcheck searches its own grid in single precision: each crossing it
    // finds at a finite frequency is one of the batch tool's.
    int trial = 0;
    for (const NetworkFunction& fn : randomLoops()) {
        SCOPED_TRACE(testing::Message() << "loop " << trial++);
        const Sweep sweep(fn, logGrid(0.01f, 100.0f, 400), SweepBounds{0.01f, 100.0f});
        const Margins margins = sweep.margins();
        const AnalyzeRun run = runAnalyzeProgram({"margins", writeDataFolder(fn), "--format", "json"});
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json json = parseJson(run.out);
        for (int i = 1; i <= margins.unitCrossings.count(); ++i) {
            const float w = margins.unitCrossings.rows[size_t(i - 1)].frequency;
            if (!(w > 0.01f && w < 100.0f)) continue;
            bool found = false;
            for (const auto& c : json["unit_circle_crossings"])
                found |= std::abs(c["w"].get<double>() / w - 1) < 1e-4;
            EXPECT_TRUE(found) << "loopcheck's unit crossing at w = " << w;
        }
    }
}

TEST(CriterionCommand, VerdictsAgreeWithTheClosedLoopRoots) {
    int trial = 0;
    for (const NetworkFunction& fn : randomLoops()) {
        SCOPED_TRACE(testing::Message() << "loop " << trial++);
        const BothFormats run = runBothFormats({"criterion", writeDataFolder(fn)});
        ASSERT_TRUE(run.ok);
        const auto& intervals = run.json["intervals"];
        ASSERT_FALSE(intervals.empty());
        ASSERT_EQ(run.csv.records.size(), intervals.size());
        EXPECT_TRUE(intervals.front()["inv_k_from"].is_null());
        EXPECT_TRUE(intervals.back()["inv_k_to"].is_null());
        EXPECT_EQ(run.csv.text(0, "inv_k_from"), "");
        for (size_t k = 0; k < intervals.size(); ++k) {
            const auto& i = intervals[k];
            EXPECT_EQ(run.csv.text(k, "stable"), i["stable"].get<bool>() ? "true" : "false");
            if (i["marginal"].get<bool>() || i["closed_loop_rhp_poles"].is_null()) continue;
            // A 1/K inside the interval.
            double invK;
            if (i["inv_k_from"].is_null() && i["inv_k_to"].is_null()) invK = 1;
            else if (i["inv_k_from"].is_null()) invK = i["inv_k_to"].get<double>() + std::abs(i["inv_k_to"].get<double>()) + 1;
            else if (i["inv_k_to"].is_null()) invK = i["inv_k_from"].get<double>() - std::abs(i["inv_k_from"].get<double>()) - 1;
            else invK = 0.5 * (i["inv_k_from"].get<double>() + i["inv_k_to"].get<double>());
            if (invK == 0) continue;  // K infinite
            const double gain = 1 / invK;
            Poly closed = fn.denominator;
            closed.resize(std::max(closed.size(), fn.numerator.size()), 0.0);
            for (size_t c = 0; c < fn.numerator.size(); ++c) closed[c] -= gain * fn.numerator[c];
            int rhp = 0;
            for (const auto& r : polynomialRoots(closed)) rhp += r.real() > 0;
            EXPECT_EQ(i["closed_loop_rhp_poles"].get<int>(), rhp) << "1/K = " << invK;
            EXPECT_EQ(i["stable"].get<bool>(), rhp == 0) << "1/K = " << invK;
        }
    }
}

}  // namespace
}  // namespace koru::test
