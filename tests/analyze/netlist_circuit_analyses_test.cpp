// sensitivity and tolerance of a netlist run on its circuit in double
// precision and need no N/D: the |H| sensitivity of every element agrees
// with a central finite difference of |H| (each element's value changed in
// the netlist, the response solved again), on an RC ladder and on seeded
// random active circuits (voltage amplifiers of finite gain in a loop); an
// active cascade whose N/D double precision cannot hold (its coefficients
// overflow) is refused by roots but still gets its sensitivities and its
// tolerance bands, with a note saying why the pole bands are absent.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "analyze_support.h"

namespace koru::test {
namespace {

struct Element {
    std::string name;  // netlist name
    std::string nodes;
    double value;
};

struct Circuit {
    std::vector<Element> elements;  // after the input source
    std::string output;

    std::string netlist(int changed = -1, double factor = 1) const {
        std::ostringstream out;
        out.precision(17);
        out << "generated\nV1 in 0 AC 1\n";
        for (size_t k = 0; k < elements.size(); ++k) {
            const Element& e = elements[k];
            out << e.name << ' ' << e.nodes << ' ' << (static_cast<int>(k) == changed ? e.value * factor : e.value)
                << '\n';
        }
        out << ".end\n";
        return out.str();
    }
};

std::string writeNetlist(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// The sweep of the comparison: four points over 30 ... 3E5 rad/s.
const std::vector<std::string> kSweep = {"--from", "30", "--to", "3e5", "--points", "4", "--format", "json"};

std::vector<std::string> withSweep(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), kSweep.begin(), kSweep.end());
    return arguments;
}

// |H| over the sweep from `koru-analyze response` of a netlist.
std::vector<double> magnitudes(const std::string& netlist, const std::string& output) {
    const AnalyzeRun run = runAnalyzeProgram(withSweep({"response", netlist, "--node", output}));
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<double> m;
    if (run.status != 0) return m;
    const nlohmann::json json = parseJson(run.out);
    for (const auto& p : json["points"]) m.push_back(p["magnitude"].get<double>());
    return m;
}

// The element table's name of a netlist element (a SPICE E is the table's S).
std::string tableName(const std::string& name) { return name[0] == 'E' ? "S" + name : name; }

// Every element's sensitivity against (x / |H|) d|H|/dx by central
// differences of relative step 1E-6.
void expectSensitivitiesMatchDifferences(const Circuit& c) {
    const std::string dir = writeDataFolder(makeNetworkFunction({1}, {1}, {}, {}));
    const std::string path = writeNetlist(dir, "circuit.cir", c.netlist());
    const AnalyzeRun run = runAnalyzeProgram(withSweep({"sensitivity", path, "--node", c.output}));
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = parseJson(run.out);
    ASSERT_EQ(json["elements"].size(), c.elements.size());
    const std::vector<double> nominal = magnitudes(path, c.output);
    ASSERT_EQ(nominal.size(), 4u);
    constexpr double h = 1e-6;
    for (size_t k = 0; k < c.elements.size(); ++k) {
        const Element& e = c.elements[k];
        SCOPED_TRACE(e.name);
        const std::vector<double> up = magnitudes(writeNetlist(dir, "up.cir", c.netlist(int(k), 1 + h)), c.output);
        const std::vector<double> down = magnitudes(writeNetlist(dir, "down.cir", c.netlist(int(k), 1 - h)), c.output);
        ASSERT_EQ(up.size(), 4u);
        ASSERT_EQ(down.size(), 4u);
        const nlohmann::json* found = nullptr;
        for (const auto& x : json["elements"])
            if (x["name"] == tableName(e.name)) found = &x;
        ASSERT_TRUE(found);
        for (size_t p = 0; p < 4; ++p) {
            const double s = (*found)["sensitivity"][p];
            const double difference = (up[p] - down[p]) / (2 * h * nominal[p]);
            EXPECT_NEAR(s, difference, 1e-6 * (1 + std::abs(difference))) << "w = " << json["w"][p];
        }
    }
}

double logUniform(std::mt19937_64& random, double lo, double hi) {
    return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(random));
}

// A loop of 1 ... 4 stages, each an RC (or RC-C) section buffered by a
// voltage amplifier of random finite gain (some inverting), the last output
// summed back into the first node through a resistor: active feedback.
Circuit randomActiveLoop(unsigned seed) {
    std::mt19937_64 random(seed);
    const int stages = 1 + static_cast<int>(seed % 4);
    Circuit c;
    c.elements.push_back({"R1", "in a1", logUniform(random, 1e3, 1e5)});
    int r = 1, cap = 0;
    for (int k = 1; k <= stages; ++k) {
        const std::string a = "a" + std::to_string(k), b = "b" + std::to_string(k), o = "o" + std::to_string(k);
        c.elements.push_back({"R" + std::to_string(++r), a + " " + b, logUniform(random, 1e3, 1e5)});
        c.elements.push_back({"C" + std::to_string(++cap), b + " 0", logUniform(random, 1e-9, 1e-7)});
        if (random() % 2) c.elements.push_back({"C" + std::to_string(++cap), a + " 0", logUniform(random, 1e-9, 1e-7)});
        const double gain = (random() % 3 == 0 ? -1 : 1) * logUniform(random, 0.5, 3.0);
        c.elements.push_back({"E" + std::to_string(k), o + " 0 " + b + " 0", gain});
        if (k < stages) c.elements.push_back({"R" + std::to_string(++r), o + " a" + std::to_string(k + 1), logUniform(random, 1e3, 1e5)});
        c.elements.push_back({"R" + std::to_string(++r), o + " 0", logUniform(random, 1e3, 1e5)});
    }
    c.elements.push_back({"R" + std::to_string(++r), "o" + std::to_string(stages) + " a1", logUniform(random, 1e4, 1e6)});
    c.output = "o" + std::to_string(stages);
    return c;
}

TEST(NetlistCircuitAnalyses, SensitivityAgreesWithFiniteDifferencesOfTheCircuit) {
    Circuit ladder;
    ladder.output = "n3";
    ladder.elements = {{"R1", "in n1", 1e4}, {"C1", "n1 0", 1e-8}, {"R2", "n1 n2", 2.2e4},
                       {"C2", "n2 0", 4.7e-9}, {"R3", "n2 n3", 1e4}, {"C3", "n3 0", 1e-8}};
    {
        SCOPED_TRACE("RC ladder");
        expectSensitivitiesMatchDifferences(ladder);
    }
    for (const unsigned seed : {3u, 8u}) {
        SCOPED_TRACE("random active loop, seed " + std::to_string(seed));
        expectSensitivitiesMatchDifferences(randomActiveLoop(seed));
    }
}

TEST(NetlistCircuitAnalyses, ACircuitWhoseFunctionIsRefusedIsStillAnalysed) {
    // 80 RC sections, each buffered by a voltage follower: degree 80 with
    // poles at 1E4 rad/s, whose coefficients (1E320) overflow without
    // --normalize.
    std::ostringstream net;
    net << "buffered RC cascade\nV1 n0 0 AC 1\n";
    for (int k = 1; k <= 80; ++k) {
        net << "R" << k << " b" << k - 1 << " c" << k << " 10k\n";
        net << "C" << k << " c" << k << " 0 10n\n";
        net << "E" << k << " b" << k << " 0 c" << k << " 0 1\n";
    }
    std::string text = net.str();
    text.replace(text.find(" b0 "), 4, " n0 ");
    text += ".end\n";
    const std::string dir = writeDataFolder(makeNetworkFunction({1}, {1}, {}, {}));
    const std::string path = writeNetlist(dir, "cascade.cir", text);
    const std::vector<std::string> input = {path, "--node", "b80", "--from", "100", "--to", "3e4", "--points", "3",
                                            "--format", "json"};
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), input.begin(), input.end());
        return runAnalyzeProgram(arguments);
    };

    const AnalyzeRun roots = runAnalyzeProgram({"roots", path, "--node", "b80"});
    EXPECT_EQ(roots.status, 1);
    EXPECT_NE(roots.err.find("beyond double precision"), std::string::npos) << roots.err;

    // |H| = (1 + (w RC)^2)^-40: S(R_k) = S(C_k) = -(w RC)^2 / (1 + (w RC)^2),
    // and each follower's gain multiplies H (S = 1).
    const AnalyzeRun sensitivity = run({"sensitivity"});
    ASSERT_EQ(sensitivity.status, 0) << sensitivity.err;
    const nlohmann::json s = parseJson(sensitivity.out);
    ASSERT_EQ(s["elements"].size(), 240u);
    for (const auto& e : s["elements"]) {
        const bool gain = e["name"].get<std::string>()[0] == 'S';
        for (size_t p = 0; p < 3; ++p) {
            const double x = s["w"][p].get<double>() * 1e-4;
            EXPECT_NEAR(e["sensitivity"][p].get<double>(), gain ? 1.0 : -x * x / (1 + x * x), 1e-12) << e["name"];
        }
    }
    const AnalyzeRun response = run({"response"});
    ASSERT_EQ(response.status, 0) << response.err;
    const nlohmann::json r = parseJson(response.out);
    for (const auto& p : r["points"]) {
        const double x = p["w"].get<double>() * 1e-4;
        EXPECT_NEAR(p["magnitude"].get<double>() / std::pow(1 + x * x, -40.0), 1.0, 1e-12);
    }

    const AnalyzeRun tolerance = run({"tolerance", "--tol", "R=1%,C=5%", "--monte-carlo", "50"});
    ASSERT_EQ(tolerance.status, 0) << tolerance.err;
    const nlohmann::json t = parseJson(tolerance.out);
    EXPECT_TRUE(t["poles"].empty());
    bool noted = false;
    for (const auto& n : t["notes"])
        noted = noted || n["reason"].get<std::string>().find("no pole bands: ") == 0;
    EXPECT_TRUE(noted) << t["notes"];
    for (const auto& p : t["points"]) {
        const double x = p["w"].get<double>() * 1e-4;
        const double db = 20 * std::log10(std::pow(1 + x * x, -40.0));
        EXPECT_NEAR(p["db"].get<double>(), db, 1e-9);
        EXPECT_TRUE(p["mc_p50_db"].is_number());
    }
}

}  // namespace
}  // namespace koru::test
