// Every realization's netlist through ngspice: with exact parts its
// response is the ideal function (times the realization's sign) within
// 1E-6; with E-series parts it is KORU's solve of the imported circuit
// (what the report's check computed) within 1E-6. design.cir runs in
// ngspice as it is written, with opamp.lib beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "analysis/circuit_model.h"
#include "design/opamp_library.h"
#include "tools/import/netlist.h"
#include "design/filter_design.h"
#include "support/sanitizer.h"
#include "tools/design/design_run.h"

namespace koru::design {
namespace {

namespace fs = std::filesystem;
constexpr double kTwoPi = 2 * std::numbers::pi;

bool haveNgspice() { return std::system("command -v ngspice > /dev/null 2>&1") == 0; }

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct SpicePoint {
    double hz;
    Complex h;
};

// Writes the design's files into a fresh folder, runs design.cir as it is
// (exit status 0), then a copy with a block that writes V(out) as data.
std::vector<SpicePoint> runDesignInNgspice(const DesignResult& r, std::string* log) {
    char pattern[] = "/tmp/koru-design-ngspice-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    if (r.functionRefusal.empty()) {
        writeDesignFiles(r, dir.string());
    } else {
        // No data files for a circuit without N/D: the netlist and the
        // library alone.
        std::ofstream(dir / "design.cir") << r.realization->netlist;
        std::ofstream(dir / "opamp.lib") << kOpampLibrary;
    }
    const int plain = std::system(("cd '" + dir.string() + "' && ngspice -b design.cir > plain.log 2>&1").c_str());
    EXPECT_EQ(plain, 0) << readText(dir / "plain.log");
    std::string text = readText(dir / "design.cir");
    const size_t end = text.rfind(".end");
    text.insert(end, ".control\nset wr_singlescale\noption numdgt=15\nrun\nwrdata spice.out v(out)\n.endc\n");
    std::ofstream(dir / "run.cir") << text;
    std::system(("cd '" + dir.string() + "' && ngspice -b run.cir > run.log 2>&1").c_str());
    *log = readText(dir / "run.log");
    std::vector<SpicePoint> points;
    std::istringstream in(readText(dir / "spice.out"));
    double f = 0, re = 0, im = 0;
    while (in >> f >> re >> im) points.push_back({f, {re, im}});
    fs::remove_all(dir);
    return points;
}

struct Case {
    const char* name;
    Family family;
    FilterType type;
    int order;
    std::vector<double> pass, stop;
    Topology topology;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RealizationNgspice : public ::testing::TestWithParam<Case> {};

DesignOptions optionsOf(const Case& c, const char* resistors, const char* capacitors) {
    DesignOptions o;
    o.wanted.family = c.family;
    o.wanted.type = c.type;
    o.wanted.order = c.order;
    o.wanted.passHz = c.pass;
    o.wanted.stopHz = c.stop;
    o.wanted.rippleDb = 0.5;
    o.wanted.attenuationDb = 50;
    o.topology = c.topology;
    o.parts.resistors = *eSeriesNamed(resistors);
    o.parts.capacitors = *eSeriesNamed(capacitors);
    return o;
}

// The realization as KORU imports it with ngspice's ideal amplifier (a
// voltage amplifier of gain 1E9, which a load on its output keeps the
// importer from reading as the exact nullor).
CircuitModel finiteGainModel(const DesignResult& r) {
    std::string library = kOpampLibrary;
    library.replace(library.find("E1 out 0 inp inn 1E9\n"), 21, "E1 out 0 inp inn 1E9\nRLOAD out 0 1E6\n");
    std::string text = r.realization->netlist;
    if (const size_t at = text.find(".include opamp.lib\n"); at != std::string::npos) text.replace(at, 19, library + "\n");
    ImportOptions options;
    options.outputPlus = "out";
    options.normalizeHz = r.normalizeHz;
    const ImportedCircuit c = importNetlist(parseNetlist(text, "design.cir"), options);
    return makeCircuitModel(c.function, c.system, c.values);
}

// The floor of the comparison with ngspice, relative to the peak: ngspice's
// solve of a KHN section, whose summing amplifier's gain of 1E9 stands in
// a loop through both integrators, carries about 1E-8 of the peak (with a
// larger gain it gets worse, not better).
double floorOf(const Case& c) { return c.topology == Topology::khn ? 3e-8 : 1e-9; }

// With exact parts: KORU's solve of the circuit (exact amplifiers) is the
// ideal function within 1E-9; ngspice's response is KORU's solve of the
// same circuit with ngspice's amplifier within 1E-6, and the ideal function
// within 1E-6 where the amplifier's gain of 1E9 allows it (behind the
// integrators of a KHN section it differs by a few 1E-6).
TEST_P(RealizationNgspice, ExactPartsGiveTheIdealFunction) {
    if (!haveNgspice()) GTEST_SKIP() << "ngspice is not installed";
    const DesignResult r = designFilter(optionsOf(GetParam(), "exact", "exact"));
    std::string log;
    const std::vector<SpicePoint> points = runDesignInNgspice(r, &log);
    ASSERT_GT(points.size(), 50u) << log;
    double peak = 0;
    for (const SpicePoint& p : points) peak = std::max(peak, std::abs(evaluateZpk(r.approximation.function, {0, kTwoPi * p.hz})));
    const CircuitModel exact = makeCircuitModel(r.circuit->function, r.circuit->system, r.circuit->values);
    const CircuitModel finite = finiteGainModel(r);
    for (const SpicePoint& p : points) {
        const Complex ideal = r.realization->sign * evaluateZpk(r.approximation.function, {0, kTwoPi * p.hz});
        const Complex ours = solveModel(exact, {0, p.hz / r.normalizeHz})->response;
        EXPECT_LE(std::abs(ours - ideal), 1e-9 * std::abs(ideal) + 1e-12 * peak) << GetParam().name << " at " << p.hz;
        const Complex withGain = solveModel(finite, {0, p.hz / r.normalizeHz})->response;
        EXPECT_LE(std::abs(p.h - withGain), 1e-6 * std::abs(withGain) + floorOf(GetParam()) * peak)
            << GetParam().name << " at " << p.hz << " Hz: ngspice " << p.h << ", KORU " << withGain;
        if (GetParam().topology != Topology::khn) {
            EXPECT_LE(std::abs(p.h - ideal), 1e-6 * std::abs(ideal) + 1e-9 * peak)
                << GetParam().name << " at " << p.hz << " Hz: ngspice " << p.h << ", ideal " << ideal;
        }
    }
    // KORU's own check of the exact circuit agrees with the ideal function.
    CheckOptions range;
    range.fromHz = r.fromHz;
    range.toHz = r.toHz;
    EXPECT_NEAR(r.check.nominal.passbandDeviationDb, checkFunction(r.approximation, range).nominal.passbandDeviationDb,
                1e-6);
}

TEST_P(RealizationNgspice, StandardPartsGiveTheResponseTheReportChecked) {
    if (!haveNgspice()) GTEST_SKIP() << "ngspice is not installed";
    const DesignResult r = designFilter(optionsOf(GetParam(), "E24", "E6"));
    for (const Part& p : r.realization->parts) {
        // Inductors are as computed, a ladder's terminations exact.
        if (p.series != "E6" && p.series != "E24") continue;
        EXPECT_EQ(p.series, p.kind() == 'C' ? "E6" : "E24") << p.name;
        EXPECT_EQ(nearestInSeries(*eSeriesNamed(p.series), p.value), p.value) << p.name;
    }
    std::string log;
    const std::vector<SpicePoint> points = runDesignInNgspice(r, &log);
    ASSERT_GT(points.size(), 50u) << log;
    const CircuitModel model = finiteGainModel(r);
    double peak = 0;
    for (const SpicePoint& p : points) peak = std::max(peak, std::abs(p.h));
    for (const SpicePoint& p : points) {
        const Complex ours = solveModel(model, {0, p.hz / r.normalizeHz})->response;
        EXPECT_LE(std::abs(p.h - ours), 1e-6 * std::abs(ours) + floorOf(GetParam()) * peak) << GetParam().name << " at " << p.hz;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Every, RealizationNgspice,
    ::testing::Values(
        Case{"butterworth_lowpass_sallen_key", Family::butterworth, FilterType::lowpass, 5, {1000}, {}, Topology::sallenKey},
        Case{"chebyshev_highpass_sallen_key", Family::chebyshev, FilterType::highpass, 4, {1000}, {}, Topology::sallenKey},
        Case{"bessel_lowpass_mfb", Family::bessel, FilterType::lowpass, 3, {2000}, {}, Topology::mfb},
        Case{"butterworth_highpass_mfb", Family::butterworth, FilterType::highpass, 3, {500}, {}, Topology::mfb},
        Case{"chebyshev_bandpass_mfb", Family::chebyshev, FilterType::bandpass, 2, {1000, 2000}, {}, Topology::mfb},
        Case{"elliptic_lowpass_tow_thomas", Family::elliptic, FilterType::lowpass, 5, {1000}, {}, Topology::towThomas},
        Case{"inverse_chebyshev_highpass_tow_thomas", Family::inverseChebyshev, FilterType::highpass, 4, {}, {1000},
             Topology::towThomas},
        Case{"butterworth_bandpass_tow_thomas", Family::butterworth, FilterType::bandpass, 2, {1000, 1500}, {},
             Topology::towThomas},
        Case{"chebyshev_bandstop_tow_thomas", Family::chebyshev, FilterType::bandstop, 2, {800, 3000}, {},
             Topology::towThomas},
        Case{"elliptic_bandpass_khn", Family::elliptic, FilterType::bandpass, 3, {1000, 2000}, {}, Topology::khn},
        Case{"elliptic_highpass_khn", Family::elliptic, FilterType::highpass, 4, {1000}, {}, Topology::khn},
        Case{"butterworth_lowpass_khn", Family::butterworth, FilterType::lowpass, 4, {1000}, {}, Topology::khn},
        Case{"bessel_highpass_khn", Family::bessel, FilterType::highpass, 3, {1000}, {}, Topology::khn},
        Case{"elliptic_bandstop_khn", Family::elliptic, FilterType::bandstop, 2, {700, 2000}, {}, Topology::khn},
        Case{"butterworth_lowpass_ladder", Family::butterworth, FilterType::lowpass, 5, {1000}, {}, Topology::lcLadder},
        Case{"chebyshev_lowpass_ladder", Family::chebyshev, FilterType::lowpass, 4, {1000}, {}, Topology::lcLadder},
        Case{"bessel_highpass_ladder", Family::bessel, FilterType::highpass, 5, {1000}, {}, Topology::lcLadder},
        Case{"chebyshev_bandpass_ladder", Family::chebyshev, FilterType::bandpass, 3, {1000, 1500}, {},
             Topology::lcLadder},
        Case{"butterworth_bandstop_ladder", Family::butterworth, FilterType::bandstop, 2, {700, 2000}, {},
             Topology::lcLadder},
        Case{"elliptic_lowpass_ladder_3", Family::elliptic, FilterType::lowpass, 3, {1000}, {}, Topology::lcLadder},
        Case{"elliptic_lowpass_ladder_7", Family::elliptic, FilterType::lowpass, 7, {1000}, {}, Topology::lcLadder},
        Case{"elliptic_highpass_ladder", Family::elliptic, FilterType::highpass, 5, {1000}, {}, Topology::lcLadder},
        Case{"elliptic_bandpass_ladder", Family::elliptic, FilterType::bandpass, 3, {1000, 1500}, {},
             Topology::lcLadder},
        Case{"elliptic_bandstop_ladder", Family::elliptic, FilterType::bandstop, 3, {700, 2000}, {},
             Topology::lcLadder}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Many one-pole amplifiers put poles far above the band, where the importer
// may find no N/D for the circuit; the check then solves the circuit's
// matrix, and that solve is ngspice's response. --dir is refused then, with
// nothing written.
TEST(LargeOnePoleDesign, IsCheckedOnTheCircuitsMatrix) {
    if (!haveNgspice()) GTEST_SKIP() << "ngspice is not installed";
    struct Large {
        Family family;
        int order;
        Topology topology;
        bool functionFound;  // the importer finds N/D
    };
    // The sanitizer build takes about a minute for each of these (the
    // importer's pencil at -O0): the smallest of them alone there.
    std::vector<Large> cases{{Family::butterworth, 8, Topology::towThomas, false}};
    if (!koru::test::kUnderSanitizer)
        cases = {{Family::chebyshev, 10, Topology::towThomas, true}, {Family::chebyshev, 10, Topology::khn, true},
                 {Family::butterworth, 8, Topology::towThomas, false}};
    for (const Large& c : cases) {
        DesignOptions o;
        o.wanted.family = c.family;
        o.wanted.order = c.order;
        o.wanted.passHz = {1000};
        o.wanted.rippleDb = 0.1;
        o.topology = c.topology;
        o.amplifier = {false, 1e5, 1e7};
        const DesignResult r = designFilter(o);
        // Clusters of near-equal amplifier poles (each section's inverter
        // closes a pole beside the others') do not keep the importer from
        // N/D.
        if (c.functionFound) EXPECT_EQ(r.functionRefusal, "");
        std::string log;
        const std::vector<SpicePoint> points = runDesignInNgspice(r, &log);
        ASSERT_GT(points.size(), 50u) << log;
        const CircuitModel model = makeCircuitModel(r.circuit->function, r.circuit->system, r.circuit->values);
        double peak = 0;
        for (const SpicePoint& p : points) peak = std::max(peak, std::abs(p.h));
        for (const SpicePoint& p : points) {
            const Complex ours = solveModel(model, {0, p.hz / r.normalizeHz})->response;
            EXPECT_LE(std::abs(p.h - ours), 1e-6 * std::abs(ours) + 1e-9 * peak) << p.hz;
        }
        // The check's passband deviation (its grid is finer) bounds ngspice's.
        double deviation = 0;
        for (const SpicePoint& p : points)
            if (p.hz <= 1000) deviation = std::max(deviation, std::fabs(20 * std::log10(std::abs(p.h))));
        EXPECT_GT(deviation, 0.5 * r.check.nominal.passbandDeviationDb);
        EXPECT_LE(deviation, r.check.nominal.passbandDeviationDb + 1e-6);
        if (!r.functionRefusal.empty()) {
            char pattern[] = "/tmp/koru-design-refused-XXXXXX";
            const fs::path dir = ::mkdtemp(pattern);
            EXPECT_THROW(writeDesignFiles(r, (dir / "made").string()), DesignError);
            EXPECT_FALSE(fs::exists(dir / "made"));
            fs::remove_all(dir);
        }
    }
}

// The elliptic ladders by their mathematics: with exact parts the
// magnitude across the load, through KORU's import of design.cir and
// through ngspice, is the approximation's |H| (times the ladder's level)
// within 1E-9 relative at every point of the sweep, and the design meets
// its mask. Requirements with a stopband find their order; the others are
// given one.
struct LadderCase {
    const char* name;
    Family family;
    FilterType type;
    int order;  // 0: the smallest that meets the requirements
    std::vector<double> pass, stop;
    double rippleDb, attenuationDb;
    double loadRatio = 0;  // RL / RS (0: the family's own)
};

void PrintTo(const LadderCase& c, std::ostream* os) { *os << c.name; }

class LadderMagnitude : public ::testing::TestWithParam<LadderCase> {};

TEST_P(LadderMagnitude, IsTheApproximationsThroughTheImportAndNgspice) {
    if (!haveNgspice()) GTEST_SKIP() << "ngspice is not installed";
    const LadderCase& c = GetParam();
    DesignOptions o;
    o.wanted.family = c.family;
    o.wanted.type = c.type;
    if (c.order) o.wanted.order = c.order;
    o.wanted.passHz = c.pass;
    o.wanted.stopHz = c.stop;
    o.wanted.rippleDb = c.rippleDb;
    o.wanted.attenuationDb = c.attenuationDb;
    o.topology = Topology::lcLadder;
    o.parts.resistors = *eSeriesNamed("exact");
    o.parts.capacitors = *eSeriesNamed("exact");
    o.parts.loadRatio = c.loadRatio;
    const DesignResult r = designFilter(o);
    if (c.loadRatio > 0) {
        EXPECT_NEAR(r.realization->parts.back().value, c.loadRatio * o.parts.impedance, 1e-6 * o.parts.impedance);
        EXPECT_EQ(r.realization->parts.back().name, "RL");
    }
    EXPECT_TRUE(r.check.nominal.meets) << c.name << ": deviation " << r.check.nominal.passbandDeviationDb
                                       << " dB, attenuation " << r.check.nominal.stopbandAttenuationDb << " dB";
    if (!c.order && r.approximation.order > 1) {
        // The smallest order: one less, in the same form, misses the mask.
        FilterRequirements lower = r.approximation.wanted;
        lower.order = r.approximation.order - 1;
        CheckOptions range;
        range.fromHz = r.fromHz;
        range.toHz = r.toHz;
        EXPECT_FALSE(checkFunction(approximate(lower), range).nominal.meets) << c.name;
    }
    const double level = std::fabs(r.realization->sign);
    auto ideal = [&](double hz) { return level * std::abs(evaluateZpk(r.approximation.function, {0, kTwoPi * hz})); };
    std::string log;
    const std::vector<SpicePoint> points = runDesignInNgspice(r, &log);
    ASSERT_GT(points.size(), 100u) << log;
    const CircuitModel model = makeCircuitModel(r.circuit->function, r.circuit->system, r.circuit->values);
    // Relative but for a floor of 1E-14 of the passband level, for the
    // point on a transmission zero (the centre of a band-stop) where both
    // are rounding.
    // ngspice's sweep keeps the pivot order of the points before, and at
    // the exact centre of a band-pass ladder of unequal terminations (every
    // series arm's resonators cancel there) it loses digits: 6E-5 of the
    // value in an order-3 ladder, where ngspice run at that one frequency
    // gives it to 1E-15. KORU's import is held to 1E-9 there as everywhere.
    const double centre = r.normalizeHz;
    const bool degenerate = c.type == FilterType::bandpass && c.loadRatio > 0 && c.loadRatio != 1;
    for (const SpicePoint& p : points) {
        const double want = ideal(p.hz), floor = 1e-14 * level;
        const double relative = degenerate && std::fabs(p.hz / centre - 1) < 1e-6 ? 1e-4 : 1e-9;
        EXPECT_LE(std::fabs(std::abs(p.h) - want), relative * want + floor)
            << c.name << " (ngspice) at " << p.hz << " Hz: " << std::abs(p.h) << " against " << want;
        const double ours = std::abs(solveModel(model, {0, p.hz / r.normalizeHz})->response);
        EXPECT_LE(std::fabs(ours - want), 1e-9 * want + floor)
            << c.name << " (import) at " << p.hz << " Hz: " << ours << " against " << want;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Elliptic, LadderMagnitude,
    ::testing::Values(
        LadderCase{"lowpass_found", Family::elliptic, FilterType::lowpass, 0, {1000}, {1300}, 0.5, 60},
        LadderCase{"lowpass_3", Family::elliptic, FilterType::lowpass, 3, {1000}, {}, 1, 40},
        LadderCase{"lowpass_9", Family::elliptic, FilterType::lowpass, 9, {1000}, {}, 0.1, 80},
        LadderCase{"lowpass_13", Family::elliptic, FilterType::lowpass, 13, {1000}, {}, 0.2, 100},
        LadderCase{"highpass_found", Family::elliptic, FilterType::highpass, 0, {2000}, {1700}, 0.25, 50},
        LadderCase{"bandpass_found", Family::elliptic, FilterType::bandpass, 0, {1000, 1500}, {900, 1700}, 0.5, 45},
        LadderCase{"bandpass_7", Family::elliptic, FilterType::bandpass, 7, {10000, 12000}, {}, 0.1, 60},
        LadderCase{"bandstop_found", Family::elliptic, FilterType::bandstop, 0, {500, 3000}, {900, 1500}, 1, 40},
        LadderCase{"bandstop_5", Family::elliptic, FilterType::bandstop, 5, {700, 2000}, {}, 0.5, 50},
        // Even orders in the modified form (highest zero at infinity, lowest
        // reflection zero at DC), equal terminations.
        LadderCase{"lowpass_2", Family::elliptic, FilterType::lowpass, 2, {1000}, {}, 1, 30},
        LadderCase{"lowpass_4", Family::elliptic, FilterType::lowpass, 4, {1000}, {}, 0.5, 50},
        LadderCase{"lowpass_10", Family::elliptic, FilterType::lowpass, 10, {1000}, {}, 0.1, 90},
        LadderCase{"lowpass_found_even", Family::elliptic, FilterType::lowpass, 0, {1000}, {1300}, 0.5, 50},
        // Order 6 of the function meets this one, its ladder form does not:
        // the ladder takes 7.
        LadderCase{"lowpass_found_one_more", Family::elliptic, FilterType::lowpass, 0, {1000}, {1250}, 0.5, 50},
        LadderCase{"highpass_6", Family::elliptic, FilterType::highpass, 6, {2000}, {}, 0.25, 60},
        LadderCase{"bandpass_4", Family::elliptic, FilterType::bandpass, 4, {1000, 1500}, {}, 0.5, 45},
        LadderCase{"bandstop_found_even", Family::elliptic, FilterType::bandstop, 0, {500, 3000}, {800, 1700}, 1,
                   45}),
    [](const ::testing::TestParamInfo<LadderCase>& param) { return std::string(param.param.name); });

// Unequal terminations: the transducer function K H, K the DC divider's
// over H(0), so the voltage's level is K sqrt(r) / 2 and its shape H's.
// (Of even order elliptic and inverse Chebyshev take equal ones only.)
INSTANTIATE_TEST_SUITE_P(
    Terminations, LadderMagnitude,
    ::testing::Values(
        LadderCase{"butterworth_lowpass_2", Family::butterworth, FilterType::lowpass, 4, {1000}, {}, 1, 40, 2},
        LadderCase{"butterworth_bandstop_4", Family::butterworth, FilterType::bandstop, 3, {700, 2000}, {}, 1, 40, 4},
        LadderCase{"chebyshev_lowpass_found_half", Family::chebyshev, FilterType::lowpass, 0, {1000}, {2500}, 0.5, 40,
                   0.5},
        LadderCase{"chebyshev_even_3", Family::chebyshev, FilterType::lowpass, 4, {1000}, {}, 0.5, 40, 3},
        LadderCase{"chebyshev_even_own", Family::chebyshev, FilterType::highpass, 4, {1000}, {}, 0.5, 40,
                   1.9841},  // 0.5 dB: coth^2(b/4) = 1.98406...: refused below, so nearly its own
        LadderCase{"chebyshev_bandpass_quarter", Family::chebyshev, FilterType::bandpass, 3, {1000, 1500}, {}, 1, 40,
                   0.25},
        LadderCase{"bessel_highpass_1_5", Family::bessel, FilterType::highpass, 5, {1000}, {}, 1, 40, 1.5},
        LadderCase{"butterworth_equal", Family::butterworth, FilterType::lowpass, 5, {1000}, {}, 1, 40, 1},
        // Odd elliptic and inverse Chebyshev: the reflection zeros off the
        // axis, F from the roots of E.
        LadderCase{"elliptic_lowpass_2", Family::elliptic, FilterType::lowpass, 5, {1000}, {}, 0.5, 50, 2},
        LadderCase{"elliptic_found_third", Family::elliptic, FilterType::lowpass, 0, {1000}, {1500}, 0.5, 50,
                   1.0 / 3},
        LadderCase{"elliptic_bandpass_0_4", Family::elliptic, FilterType::bandpass, 3, {1000, 1500}, {}, 0.5, 45, 0.4},
        LadderCase{"elliptic_bandpass_2", Family::elliptic, FilterType::bandpass, 3, {1000, 1500}, {}, 0.5, 45, 2},
        LadderCase{"elliptic_bandpass_5_3", Family::elliptic, FilterType::bandpass, 5, {1000, 1300}, {}, 0.5, 45, 3},
        LadderCase{"elliptic_bandstop_0_5", Family::elliptic, FilterType::bandstop, 3, {700, 2000}, {}, 0.5, 45, 0.5},
        LadderCase{"elliptic_highpass_9_5", Family::elliptic, FilterType::highpass, 9, {1000}, {}, 0.1, 70, 5},
        LadderCase{"inverse_chebyshev_highpass_3", Family::inverseChebyshev, FilterType::highpass, 5, {}, {500}, 1, 40,
                   3}),
    [](const ::testing::TestParamInfo<LadderCase>& param) { return std::string(param.param.name); });

// The same synthesis with every reflection zero at DC.
INSTANTIATE_TEST_SUITE_P(
    InverseChebyshev, LadderMagnitude,
    ::testing::Values(
        LadderCase{"lowpass_found", Family::inverseChebyshev, FilterType::lowpass, 0, {1000}, {2200}, 1, 50},
        LadderCase{"lowpass_9", Family::inverseChebyshev, FilterType::lowpass, 9, {}, {1500}, 0.5, 60},
        LadderCase{"highpass_found", Family::inverseChebyshev, FilterType::highpass, 0, {1000}, {600}, 1, 50},
        LadderCase{"bandpass_found", Family::inverseChebyshev, FilterType::bandpass, 0, {1000, 1500}, {800, 1900},
                   0.5, 45},
        LadderCase{"bandstop_found", Family::inverseChebyshev, FilterType::bandstop, 0, {500, 3000}, {800, 1700}, 1,
                   40},
        LadderCase{"lowpass_1", Family::inverseChebyshev, FilterType::lowpass, 1, {}, {1000}, 1, 30},
        // Even orders with the highest zero moved to infinity.
        LadderCase{"lowpass_6", Family::inverseChebyshev, FilterType::lowpass, 6, {}, {2000}, 1, 50},
        LadderCase{"highpass_4", Family::inverseChebyshev, FilterType::highpass, 4, {}, {500}, 0.5, 40},
        LadderCase{"lowpass_found_even", Family::inverseChebyshev, FilterType::lowpass, 0, {1000}, {2000}, 1, 50}),
    [](const ::testing::TestParamInfo<LadderCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace koru::design
