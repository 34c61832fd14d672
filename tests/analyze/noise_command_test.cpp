// koru-analyze noise: a resistive divider and an RC low-pass against their
// 4kTR closed forms (densities, contributions, the band's total, kT/C), the
// temperature, the usage; every example netlist (and the band-pass with
// its amplifier's EN and IN set) against ngspice's .noise of the ngspice
// copy: the output density at each point, each resistor's total and the
// total, within 1E-6.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>

#include "analyze_support.h"
#include "support/ngspice_run.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// 4kT in joules at 300.15 K (27 degrees Celsius), about 1.658E-20. Times a resistance it is a
// voltage density squared: 1 kohm gives the square root of 1.658E-17, about 4.07 nV/sqrt(Hz).
constexpr double kT4 = 4 * 1.380649E-23 * 300.15;

// A temporary folder holding circuit.cir.
struct NetlistFile {
    // The process number keeps test programs running at the same time apart, and the counter does
    // so for several netlists within one program. The unnamed stream is destroyed at the end of
    // its statement, so the text is flushed and closed before another program opens the file.
    explicit NetlistFile(const std::string& text) {
        dir = fs::temp_directory_path() / ("koru-noise-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir);
        std::ofstream(dir / "circuit.cir") << text;
    }
    // Everything put in the folder later, such as the ngspice copy, goes with it. The object must
    // therefore outlive each run that uses its path.
    ~NetlistFile() { fs::remove_all(dir); }
    std::string path() const { return (dir / "circuit.cir").string(); }
    fs::path dir;
    static inline int counter = 0;
};

// Runs the noise command with JSON output. ASSERT_EQ cannot be used in a function that returns a
// value, so a failed run is recorded here and parsing is still attempted.
nlohmann::json noiseJson(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"noise"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.insert(all.end(), {"--format", "json"});
    const AnalyzeRun run = runAnalyzeProgram(all);
    EXPECT_EQ(run.status, 0) << run.err;
    return parseJson(run.out);
}

// The keys keep the program's own spelling, such as R1 or R.X1.RE, and the ranking of the array is
// lost in the sorted map.
std::map<std::string, double> contributionTotals(const nlohmann::json& j) {
    std::map<std::string, double> totals;
    for (const auto& c : j["contributions"]) totals[c["element"].get<std::string>()] = c["total"].get<double>();
    return totals;
}

// Both resistors see the same parallel resistance rp = 1000 * 3000 / 4000 = 750 ohm, so the output
// density is sqrt(4kT * 750), about 3.53 nV/sqrt(Hz) at every frequency.
TEST(NoiseCommand, DividerClosedForm) {
    const double r1 = 1000, r2 = 3000, rp = r1 * r2 / (r1 + r2);
    const NetlistFile net("divider\nV1 in 0 AC 1\nR1 in out 1k\nR2 out 0 3k\n.end\n");
    const nlohmann::json j = noiseJson({net.path(), "--node", "out", "--hz", "--from", "10", "--to", "1000", "--points", "11"});
    for (const auto& p : j["points"]) {
        EXPECT_NEAR(p["onoise"].get<double>(), std::sqrt(kT4 * rp), 1E-12 * std::sqrt(kT4 * rp));
        // The input density is the output density divided by the gain 3000 / 4000 = 0.75, hence
        // the factor 4/3.
        EXPECT_NEAR(p["inoise"].get<double>(), std::sqrt(kT4 * rp) * (r1 + r2) / r2, 1E-12 * std::sqrt(kT4 * rp) * 4);
    }
    // The density is flat, so the band's total is the density times the root of the bandwidth,
    // here 990 Hz.
    const double band = 1000 - 10;
    EXPECT_NEAR(j["total_onoise"].get<double>(), std::sqrt(kT4 * rp * band), 1E-12 * std::sqrt(kT4 * rp * band));
    const auto totals = contributionTotals(j);
    // A resistor's current noise 4kT/R flows through rp and gives 4kT/R * rp^2 at the output.
    // Contributions add as squares: rp^2 * (1/r1 + 1/r2) = rp, which is the total above.
    EXPECT_NEAR(totals.at("R1"), std::sqrt(kT4 / r1 * rp * rp * band), 1E-12 * std::sqrt(kT4 * rp * band));
    EXPECT_NEAR(totals.at("R2"), std::sqrt(kT4 / r2 * rp * rp * band), 1E-12 * std::sqrt(kT4 * rp * band));
    EXPECT_EQ(j["contributions"][0]["element"], "R1");  // ranked: the smaller resistor is louder
    // A share is a part of the noise power, not of the voltage: rp / r1 = 750 / 1000 = 0.75, the
    // same as r2 / (r1 + r2).
    EXPECT_NEAR(j["contributions"][0]["share"].get<double>(), r2 / (r1 + r2), 1E-12);
    // Twice the temperature, twice the noise power.
    const nlohmann::json hot = noiseJson({net.path(), "--node", "out", "--hz", "--from", "10", "--to", "1000",
                                          "--points", "11", "--temperature", "600.3"});
    // 600.3 K is twice the 300.15 K in kT4. Totals are voltages, so doubling the power raises them
    // by sqrt(2).
    EXPECT_NEAR(hot["total_onoise"].get<double>(), std::sqrt(2.0) * j["total_onoise"].get<double>(),
                1E-12 * j["total_onoise"].get<double>());
}

TEST(NoiseCommand, RcLowPassClosedForm) {
    // tau includes the 2 pi, so f * tau is the angular frequency times RC. It is 6.28E-4 s here,
    // which puts the corner 1 / tau at about 1592 Hz.
    const double r = 10000, c = 10E-9, tau = 2 * std::numbers::pi * r * c;
    const NetlistFile net("rc\nV1 in 0 AC 1\nR1 in out 10k\nC1 out 0 10n\n.end\n");
    const nlohmann::json j = noiseJson({net.path(), "--node", "out", "--hz", "--from", "10", "--to", "1e6",
                                        "--points", "2001"});
    for (const auto& p : j["points"]) {
        // With --hz the field w holds hertz, so it goes into the formula without another 2 pi.
        const double f = p["w"].get<double>();
        const double expected = std::sqrt(kT4 * r / (1 + f * f * tau * tau));
        EXPECT_NEAR(p["onoise"].get<double>(), expected, 1E-11 * expected) << f;
    }
    // The integral of 4kTR/(1 + (f tau)^2) from f1 to f2.
    const double exact = std::sqrt(kT4 * r / tau * (std::atan(1E6 * tau) - std::atan(10 * tau)));
    // The antiderivative is atan(f tau) / tau. The bounds give atan(628) - atan(0.00628), about
    // 1.563 out of the pi/2 = 1.571 of the whole axis.
    EXPECT_NEAR(j["total_onoise"].get<double>(), exact, 1E-6 * exact);
    // Over the whole axis the total is kT/C.
    const nlohmann::json wide = noiseJson({net.path(), "--node", "out", "--hz", "--from", "1e-3", "--to", "1e10",
                                           "--points", "4001"});
    // kT4 / 4 is kT. The resistance cancels: 4kTR / tau * pi/2 = kT/C, so 10 nF gives about 0.64
    // uV whatever R is.
    const double ktc = std::sqrt(kT4 / 4 / c);
    EXPECT_NEAR(wide["total_onoise"].get<double>(), ktc, 1E-5 * ktc);
}

TEST(NoiseCommand, AmplifierVoltageAndCurrentNoise) {
    // A follower of OPAMP_1P with EN = 10 nV/sqrt(Hz) from a 10 kohm source
    // and IN = 1 pA/sqrt(Hz): at low frequencies the output carries EN,
    // IN times the source resistance, and the resistor's own 4kTR.
    const NetlistFile net("follower\n.include " + std::string(KORU_EXAMPLES) +
                          "/opamp.lib\nV1 in 0 AC 1\nRS in p 10k\nX1 p out out OPAMP_1P EN=10n IN=1p\n.end\n");
    const nlohmann::json j = noiseJson({net.path(), "--node", "out", "--hz", "--from", "10", "--to", "100",
                                        "--points", "11"});
    const auto totals = contributionTotals(j);
    // The root of the 90 Hz from 10 to 100 Hz, about 9.49. It turns a flat density into a total.
    const double band = std::sqrt(90.0);
    // The amplifier's noise is reported under resistors inside the instance X1. RE carries EN at
    // unity gain: 10 nV * 9.49 is about 95 nV.
    EXPECT_NEAR(totals.at("R.X1.RE"), 10E-9 * band, 1E-4 * 10E-9 * band);
    // RP carries IN of the non-inverting input. 1 pA through the 10 kohm source is 10 nV/sqrt(Hz),
    // as large as the EN part.
    EXPECT_NEAR(totals.at("R.X1.RP"), 1E-12 * 1E4 * band, 1E-4 * 1E-8 * band);
    // The source resistor's own density is sqrt(1.658E-20 * 1E4), about 12.9 nV/sqrt(Hz).
    EXPECT_NEAR(totals.at("RS"), std::sqrt(kT4 * 1E4) * band, 1E-4 * std::sqrt(kT4 * 1E4) * band);
    EXPECT_LT(totals.at("R.X1.RN"), 1E-4 * 1E-8 * band);  // the inverting input is driven by the output
}

TEST(NoiseCommand, NeedsTheCircuitAndAGoodTemperature) {
    // A transfer function has no resistors to make noise, and that ends with status 1. A
    // temperature of 0 is refused with status 2.
    EXPECT_EQ(runAnalyzeProgram({"noise", "--tf", "1/(s+1)"}).status, 1);
    const NetlistFile net("rc\nV1 in 0 AC 1\nR1 in out 10k\nC1 out 0 10n\n.end\n");
    EXPECT_EQ(runAnalyzeProgram({"noise", net.path(), "--node", "out", "--temperature", "0"}).status, 2);
    const AnalyzeRun csv = runAnalyzeProgram({"noise", net.path(), "--node", "out", "--points", "3"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const CsvColumns table = readCsvColumns(csv.out);
    EXPECT_EQ(table.unit("onoise"), "V/sqrt(Hz)");
    // The CSV carries the total as its last record, marked in the kind column, so a reader of the
    // densities has to leave that row out.
    EXPECT_EQ(table.text(table.records.size() - 1, "kind"), "total");
}

// ngspice's .noise of the ngspice copy against ours.
struct NoiseCase {
    const char* name;
    std::string netlist;  // the text, includes absolute
    const char* node;
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a parameter would be
// printed as raw bytes.
void PrintTo(const NoiseCase& c, std::ostream* os) { *os << c.name; }

// The examples include the library by a path relative to their own folder. The text is written to
// a temporary folder, where that path would lead nowhere, so it is made absolute.
std::string example(const std::string& path) {
    std::ifstream in(std::string(KORU_EXAMPLES) + "/" + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::regex_replace(text, std::regex(R"(\.include \.\./opamp\.lib)"),
                              ".include " + std::string(KORU_EXAMPLES) + "/opamp.lib");
}

class NoiseAgainstNgspice : public testing::TestWithParam<NoiseCase> {};

// The netlist goes through koru-analyze on one side, and through koru-import's SPICE copy and
// ngspice on the other. The spectrum is compared row by row, the integrated totals by element
// name.
TEST_P(NoiseAgainstNgspice, DensitiesAndTotals) {
    if (!haveNgspice()) GTEST_SKIP() << "ngspice is not installed";
    const NoiseCase& c = GetParam();
    const NetlistFile net(c.netlist);
    // 10 Hz to 100 kHz is four decades, and 20 steps in each make 80 steps or 81 points. This
    // matches "dec 20 10 100000" below, so row i of both sides is the same frequency.
    const nlohmann::json j = noiseJson({net.path(), "--node", c.node, "--normalize", "1000", "--hz", "--from", "10",
                                        "--to", "100000", "--points", "81", "--log"});
    const std::string copyPath = (net.dir / "copy.cir").string();
    const std::string command = std::string(KORU_BIN_DIR) + "/koru-import '" + net.path() + "' --output " + c.node +
                                " --normalize 1000 --dir '" + net.dir.string() + "' --spice '" + copyPath +
                                "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(copyPath);
    std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Drops the copy's .ac line and all that follows. The + 1 keeps the line break before it, so
    // the .noise line starts on a line of its own.
    copy = copy.substr(0, copy.find("\n.ac ") + 1);
    // After the run, ngspice's plot noise1 holds the density spectrum and noise2 the integrated
    // totals. The first is written by wrdata and the second printed to the log, which is searched
    // below. Fifteen digits keep rounding in the text well under the 1E-6 compared.
    copy += ".noise v(" + std::string(c.node) + ") V1 dec 20 10 100000 1\n"
            ".control\nset wr_singlescale\noption numdgt=15\nset numdgt=15\nrun\nsetplot noise1\n"
            "wrdata spice.out onoise_spectrum\nsetplot noise2\nprint all\n.endc\n.end\n";
    std::string log;
    const auto rows = runNgspiceRows(copy, &log);
    ASSERT_EQ(rows.size(), 81u) << log;
    const auto& points = j["points"];
    ASSERT_EQ(points.size(), 81u);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Checked first because rows are paired by index: a shifted grid shows up here and not
        // only as a wrong density.
        EXPECT_NEAR(points[i]["w"].get<double>(), rows[i][0], 1E-9 * rows[i][0]);
        EXPECT_NEAR(points[i]["onoise"].get<double>(), rows[i][1], 1E-6 * rows[i][1]) << c.name << " at " << rows[i][0];
    }
    std::map<std::string, double> spice;
    // "onoise_total_r1 = 2e-9" gives the name "_r1" and the value. "onoise_total = 5e-9" leaves
    // the first group unmatched and is stored under the empty name as the total.
    const std::regex total(R"(onoise_total(_\S+)? = (\S+))");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, total)) continue;
        const std::string name = m[1].matched ? m[1].str().substr(1) : "";
        // These lines are the parts of one resistor's noise, whose sum has a line of its own.
        // Keeping them would upset the count at the end.
        if (name.ends_with("_thermal") || name.ends_with("_1overf")) continue;
        spice[name] = std::stod(m[2].str());
    }
    ASSERT_TRUE(spice.count("")) << log;
    const double all = j["total_onoise"].get<double>();
    EXPECT_NEAR(all, spice[""], 1E-6 * spice[""]);
    size_t matched = 0;
    for (const auto& [element, value] : contributionTotals(j)) {
        std::string lower = element;
        // ngspice prints names in lower case. The cast matters because tolower is undefined for a
        // negative char.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        ASSERT_TRUE(spice.count(lower)) << element << "\n" << log;
        // The floor of a thousandth of the total keeps a tiny contribution from being held to 1E-6
        // of itself. It then has to agree within 1E-9 of the total.
        EXPECT_NEAR(value, spice[lower], 1E-6 * std::max(spice[lower], 1E-3 * all)) << c.name << " " << element;
        ++matched;
    }
    // The one extra entry is the total under the empty name. Equality shows that ngspice reports
    // no element that the JSON leaves out.
    EXPECT_EQ(matched + 1, spice.size());
}

std::vector<NoiseCase> noiseCases() {
    std::string withNoise = example("mfb_bandpass/mfb_bandpass.cir");
    // The replacement acts on every match, so each amplifier written with GBW=1meg gets the same
    // EN and IN.
    withNoise = std::regex_replace(withNoise, std::regex("GBW=1meg"), "GBW=1meg EN=20n IN=3p");
    return {
        {"rc_ladder", example("rc_ladder/rc_ladder.cir"), "out"},
        {"sallen_key", example("sallen_key_import/sallen_key.cir"), "out"},
        {"rlc_bandpass", example("rlc_bandpass/rlc_bandpass.cir"), "out"},
        {"tow_thomas", example("tow_thomas/tow_thomas.cir"), "lp"},
        {"butterworth4", example("butterworth4/butterworth4.cir"), "out"},
        {"mfb_bandpass", example("mfb_bandpass/mfb_bandpass.cir"), "out"},
        {"mfb_bandpass_en_in", withNoise, "out"},
    };
}

// The case name becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique.
INSTANTIATE_TEST_SUITE_P(Examples, NoiseAgainstNgspice, testing::ValuesIn(noiseCases()),
                         [](const testing::TestParamInfo<NoiseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
