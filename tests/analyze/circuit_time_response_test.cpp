// Step and impulse of a circuit from its own poles and residues
// (analysis/circuit_time_function.h): against the N/D route where both hold
// (every example netlist, seeded random RC networks), against closed forms
// for repeated poles, a direct term and a pole at the origin, and against
// ngspice's transient analysis for a ladder of 150 sections and an active
// chain whose time constants spread over five decades, neither of whose
// N/D double precision holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "analysis/time_response.h"
#include "analyze_support.h"
#include "support/ngspice_run.h"
#include "tools/import/import_circuit.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// The circuit and, where it holds, its N/D.
ImportedCircuit imported(const std::string& text, const std::string& node, std::optional<double> normalize = 1000,
                         bool withFunction = true) {
    ImportOptions options;
    options.outputPlus = node;
    options.normalizeHz = normalize;
    options.withFunction = withFunction;
    return importNetlist(parseNetlist(text, "test.cir"), options);
}

CircuitModel modelOf(const ImportedCircuit& c) { return makeCircuitModel(c.function, c.system, c.values); }

// y of both routes over the same range, and the step information.
void expectSameResponses(const ImportedCircuit& c, const std::string& label) {
    const CircuitModel model = modelOf(c);
    for (TimeResponseKind kind : {TimeResponseKind::step, TimeResponseKind::impulse}) {
        SCOPED_TRACE(label + (kind == TimeResponseKind::step ? " step" : " impulse"));
        const TimeResponse fromFunction = computeTimeResponse(kind, c.function, {});
        TimeResponseOptions options;
        options.to = fromFunction.points.back().t;
        const TimeResponse fromCircuit = computeTimeResponse(kind, model, options);
        ASSERT_EQ(fromCircuit.points.size(), fromFunction.points.size());
        double scale = 0;
        for (const TimePoint& p : fromFunction.points) scale = std::max(scale, std::fabs(p.y));
        for (size_t i = 0; i < fromFunction.points.size(); ++i) {
            EXPECT_NEAR(fromCircuit.points[i].y, fromFunction.points[i].y, 1e-8 * scale) << "t = " << fromFunction.points[i].t;
        }
        EXPECT_NEAR(fromCircuit.impulse, fromFunction.impulse, 1e-9 * (1 + std::fabs(fromFunction.impulse)));
        EXPECT_EQ(fromCircuit.settles, fromFunction.settles);
        if (kind == TimeResponseKind::step && fromFunction.info.final) {
            ASSERT_TRUE(fromCircuit.info.final && fromCircuit.info.peak && fromCircuit.info.settlingTime);
            EXPECT_NEAR(*fromCircuit.info.final, *fromFunction.info.final, 1e-12 * scale);
            EXPECT_NEAR(*fromCircuit.info.peak, *fromFunction.info.peak, 1e-8 * scale);
            EXPECT_NEAR(*fromCircuit.info.settlingTime, *fromFunction.info.settlingTime,
                        1e-6 * *fromFunction.info.settlingTime);
        }
    }
}

TEST(CircuitTimeResponse, AgreesWithTheFunctionOnEveryExample) {
    const std::pair<const char*, const char*> examples[] = {
        {"rc_ladder/rc_ladder.cir", "out"},         {"sallen_key_import/sallen_key.cir", "out"},
        {"rlc_bandpass/rlc_bandpass.cir", "out"},   {"tow_thomas/tow_thomas.cir", "lp"},
        {"mfb_bandpass/mfb_bandpass.cir", "out"},   {"butterworth4/butterworth4.cir", "out"}};
    for (const auto& [path, node] : examples) {
        ImportOptions options;
        options.outputPlus = node;
        options.normalizeHz = 1000;
        expectSameResponses(importNetlistFile(std::string(KORU_EXAMPLES) + "/" + path, options), path);
    }
}

TEST(CircuitTimeResponse, AgreesWithTheFunctionOnSeededRandomNetworks) {
    std::mt19937 random(35);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 6; ++k) {
        // A chain of 2 ... 7 nodes with extra resistors and capacitors
        // between random nodes, values over two decades.
        const int nodes = 2 + k;
        std::string text = "random network\nV1 n0 0 AC 1\n";
        int count = 0;
        auto value = [&](const char* unitName) {
            return std::to_string(std::pow(10.0, 2 * unit(random))) + unitName;
        };
        for (int i = 1; i <= nodes; ++i) {
            text += "R" + std::to_string(++count) + " n" + std::to_string(i - 1) + " n" + std::to_string(i) + " " +
                    value("k") + "\n";
            text += "C" + std::to_string(++count) + " n" + std::to_string(i) + " 0 " + value("n") + "\n";
        }
        for (int extra = 0; extra < nodes; ++extra) {
            const int a = 1 + int(unit(random) * nodes), b = int(unit(random) * (nodes + 1));
            if (a == b) continue;
            const bool resistor = unit(random) < 0.5;
            text += std::string(resistor ? "R" : "C") + std::to_string(++count) + " n" + std::to_string(a) + " " +
                    (b == 0 ? std::string("0") : "n" + std::to_string(b)) + " " + value(resistor ? "k" : "n") + "\n";
        }
        expectSameResponses(imported(text + ".end\n", "n" + std::to_string(nodes)), "random network " + std::to_string(k));
    }
}

TEST(CircuitTimeResponse, RepeatedPolesDirectTermAndIntegratorByClosedForms) {
    // Sections of R = 1, C = 1 (rad/s) buffered by unity-gain VCVS: H =
    // 1/(s + 1)^m, a pole of multiplicity m at -1 (a Jordan block).
    auto buffered = [](int m) {
        std::string text = "buffered RC sections\nV1 a0 0 AC 1\n";
        for (int k = 1; k <= m; ++k) {
            const std::string in = k == 1 ? "a0" : "b" + std::to_string(k - 1);
            text += "R" + std::to_string(k) + " " + in + " a" + std::to_string(k) + " 1\n";
            text += "C" + std::to_string(k) + " a" + std::to_string(k) + " 0 1\n";
            text += "E" + std::to_string(k) + " b" + std::to_string(k) + " 0 a" + std::to_string(k) + " 0 1\n";
        }
        return text + ".end\n";
    };
    auto factorial = [](int k) { return std::tgamma(k + 1.0); };
    for (int m : {2, 3}) {
        SCOPED_TRACE("multiplicity " + std::to_string(m));
        const CircuitModel model = modelOf(imported(buffered(m), "b" + std::to_string(m), std::nullopt, false));
        TimeResponseOptions options;
        options.to = 12;
        options.points = 121;
        const TimeResponse step = computeTimeResponse(TimeResponseKind::step, model, options);
        const TimeResponse impulse = computeTimeResponse(TimeResponseKind::impulse, model, options);
        for (size_t i = 0; i < step.points.size(); ++i) {
            const double t = step.points[i].t;
            double partial = 0;
            for (int k = 0; k < m; ++k) partial += std::pow(t, k) / factorial(k);
            EXPECT_NEAR(step.points[i].y, 1 - std::exp(-t) * partial, 1e-9) << "t = " << t;
            EXPECT_NEAR(impulse.points[i].y, std::pow(t, m - 1) / factorial(m - 1) * std::exp(-t), 1e-9) << "t = " << t;
        }
        ASSERT_TRUE(step.info.final);
        EXPECT_NEAR(*step.info.final, 1, 1e-14);
    }
    // C then R: H = s/(s + 1), H(oo) = 1: the step e^-t, the impulse
    // delta(t) - e^-t.
    {
        const CircuitModel model =
            modelOf(imported("high-pass\nV1 in 0 AC 1\nC1 in out 1\nR1 out 0 1\n.end\n", "out", std::nullopt, false));
        TimeResponseOptions options;
        options.to = 8;
        options.points = 81;
        const TimeResponse step = computeTimeResponse(TimeResponseKind::step, model, options);
        const TimeResponse impulse = computeTimeResponse(TimeResponseKind::impulse, model, options);
        EXPECT_NEAR(impulse.impulse, 1, 1e-12);
        EXPECT_EQ(step.impulse, 0);
        for (size_t i = 0; i < step.points.size(); ++i) {
            const double t = step.points[i].t;
            EXPECT_NEAR(step.points[i].y, std::exp(-t), 1e-12) << "t = " << t;
            EXPECT_NEAR(impulse.points[i].y, -std::exp(-t), 1e-12) << "t = " << t;
        }
    }
    // A transconductance into a capacitor: H = 1/s, a pole at the origin.
    // The step is the ramp t and does not settle; the impulse is 1.
    {
        const CircuitModel model = modelOf(
            imported("integrator\nV1 in 0 AC 1\nR1 in 0 1\nG1 0 out in 0 1\nC1 out 0 1\nR2 out x 1\nC2 x 0 1\n.end\n",
                     "out", std::nullopt, false));
        TimeResponseOptions options;
        options.to = 5;
        options.points = 51;
        const TimeResponse step = computeTimeResponse(TimeResponseKind::step, model, options);
        EXPECT_FALSE(step.settles);
        EXPECT_FALSE(step.info.final);
        // H = (s + 1)/(s (s + 2)) with the R2-C2 branch: 1/(2s) + 1/(2(s + 2)).
        for (const TimePoint& p : step.points) {
            EXPECT_NEAR(p.y, p.t / 2 + (1 - std::exp(-2 * p.t)) / 4, 1e-10) << "t = " << p.t;
        }
        const TimeResponse impulse = computeTimeResponse(TimeResponseKind::impulse, model, options);
        for (const TimePoint& p : impulse.points) EXPECT_NEAR(p.y, 0.5 + std::exp(-2 * p.t) / 2, 1e-10) << "t = " << p.t;
    }
}

// koru-analyze step on the netlist against ngspice .tran of the same
// netlist with a step of 1 ps rise, within 1E-4 of the final value.
void expectStepAsNgspice(const std::string& netlist, const std::string& node, const std::string& label) {
    if (!haveNgspice()) GTEST_SKIP() << "ngspice is not installed";
    const fs::path dir = fs::temp_directory_path() / ("koru-circuit-step-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "circuit.cir";
    std::ofstream(path) << netlist;
    const AnalyzeRun step = runAnalyzeProgram({"step", path.string(), "--node", node, "--points", "201", "--format", "json"});
    ASSERT_EQ(step.status, 0) << step.err;
    const nlohmann::json json = parseJson(step.out);
    const auto& points = json["points"];
    const double to = points.back()["t"].get<double>();
    ASSERT_FALSE(json["info"]["final"].is_null()) << label;
    const double final = json["info"]["final"].get<double>();
    std::string deck = netlist.substr(0, netlist.find(".end"));
    deck.replace(deck.find("AC 1"), 4, "DC 0 PULSE(0 1 0 1e-12 1e-12 1e3 2e3)");
    std::string log;
    const auto rows = runNgspiceTransient(deck, to, node, &log);
    fs::remove_all(dir);
    ASSERT_GT(rows.size(), 1000u) << log;
    size_t j = 0;
    for (const auto& p : points) {
        const double t = p["t"].get<double>();
        EXPECT_NEAR(p["y"].get<double>(), interpolatedRow(rows, t, j), 1E-4 * std::fabs(final)) << label << " t = " << t;
    }
}

TEST(CircuitTimeResponse, LongLadderAgainstNgspiceTransient) {
    // 150 sections of 1 kohm and 10 nF in rad/s: the product of its poles
    // overflows double precision, so the import cannot form N/D.
    std::string text = "RC ladder of 150 sections\nV1 n0 0 AC 1\n";
    for (int k = 1; k <= 150; ++k) {
        text += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 1k\n";
        text += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 10n\n";
    }
    text += ".end\n";
    EXPECT_THROW(imported(text, "n150", std::nullopt, true), NetlistError);
    expectStepAsNgspice(text, "n150", "150-section ladder");
}

TEST(CircuitTimeResponse, WideSpreadActiveChainAgainstNgspiceTransient) {
    // Six buffered sections, each a second-order RLC low-pass (Q 0.5 ... 2)
    // or an RC, their corners from 10 rad/s to 1E5 rad/s, in rad/s.
    std::string text = "active chain over five decades\nV1 a0 0 AC 1\n";
    const double corners[] = {10, 100, 1e3, 1e4, 1e5, 3e4};
    const double qs[] = {0.7, 2, 0.5, 1.2, 0, 0.9};
    for (int k = 1; k <= 6; ++k) {
        const std::string in = k == 1 ? "a0" : "b" + std::to_string(k - 1), out = "a" + std::to_string(k);
        const double w = corners[k - 1], q = qs[k - 1];
        char line[300];
        if (q == 0) {
            std::snprintf(line, sizeof line, "R%d %s %s 1k\nC%d %s 0 %.17g\n", k, in.c_str(), out.c_str(), k, out.c_str(),
                          1 / (1e3 * w));
        } else {
            // L C at w, R = 1/(w C Q) for the series RLC with C across the output.
            const double c = 1e-6, l = 1 / (w * w * c), r = std::sqrt(l / c) / q;
            std::snprintf(line, sizeof line, "R%d %s m%d %.17g\nL%d m%d %s %.17g\nC%d %s 0 %.17g\n", k, in.c_str(), k, r,
                          k, k, out.c_str(), l, k, out.c_str(), c);
        }
        text += line;
        text += "E" + std::to_string(k) + " b" + std::to_string(k) + " 0 " + out + " 0 1\n";
    }
    text += ".end\n";
    expectStepAsNgspice(text, "b6", "active chain");
}

}  // namespace
}  // namespace koru::test
