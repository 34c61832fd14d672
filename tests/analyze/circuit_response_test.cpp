// koru-analyze response on a netlist comes from the circuit's solve: a
// ladder of 1000 RC sections, whose N/D double precision cannot hold, gives
// its response at 1001 points, equal to the ladder's chain-matrix product
// evaluated section by section.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "analyze_support.h"

namespace koru::test {
namespace {

constexpr int kSections = 1000;
constexpr double kR = 1e3, kC = 1e-9;

// H(jw) = 1/A of the open-ended ladder: [A B] <- [A B] [[1 + sRC, R], [sC, 1]].
std::complex<double> ladderValue(double w) {
    const std::complex<double> s(0, w);
    std::complex<double> a = 1, b = 0;
    for (int k = 0; k < kSections; ++k) {
        const std::complex<double> a2 = a * (1.0 + s * kR * kC) + b * s * kC;
        b = a * kR + b;
        a = a2;
    }
    return 1.0 / a;
}

TEST(CircuitResponse, ThousandSectionLadderFromItsSolve) {
    const std::filesystem::path folder = writeDataFolder(makeNetworkFunction({1}, {1}, {}, {}));
    const std::filesystem::path netlist = folder / "ladder.cir";
    {
        std::ofstream out(netlist);
        out << "RC ladder of " << kSections << " sections\nV1 n0 0 AC 1\n";
        for (int k = 1; k <= kSections; ++k) {
            out << "R" << k << " n" << k - 1 << " n" << k << " 1k\n";
            out << "C" << k << " n" << k << " 0 1n\n";
        }
        out << ".end\n";
    }
    const AnalyzeRun run = runAnalyzeProgram({"response", netlist.string(), "--node", "n" + std::to_string(kSections),
                                              "--from", "0.01", "--to", "1000", "--points", "1001", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = parseJson(run.out);
    ASSERT_EQ(json["frequency_unit"], "rad/s");
    ASSERT_EQ(json["points"].size(), 1001u);
    int compared = 0;
    double lastPhase = 0;
    for (const auto& p : json["points"]) {
        const double w = p["w"];
        const std::complex<double> h = ladderValue(w);
        if (std::abs(h) < 1e-12) continue;  // the peak is 1
        ASSERT_TRUE(p["magnitude"].is_number()) << w;
        EXPECT_NEAR(p["magnitude"].get<double>() / std::abs(h), 1.0, 1e-9) << w;
        const double phase = p["phase_deg"];
        EXPECT_NEAR(std::remainder(phase - std::arg(h) * 180 / std::numbers::pi, 360.0), 0.0, 1e-6) << w;
        // An RC ladder's phase falls monotonically, by less than 90 degrees
        // a pole.
        if (compared > 0) EXPECT_LE(phase, lastPhase + 1e-9) << w;
        EXPECT_GE(phase, -90.0 * kSections) << w;
        lastPhase = phase;
        ++compared;
    }
    EXPECT_GT(compared, 500);
}

}  // namespace
}  // namespace koru::test
