// koru-analyze step, impulse, rlocus, closed-loop and nichols: both formats
// read back, the step information of a second-order function against its
// formulas, the usage errors of their options, the plots; the step of every
// example netlist against ngspice's transient analysis of its ngspice copy.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>

#include "analyze_support.h"
#include "support/ngspice_run.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// Each test runs the koru-analyze program with an argument list and judges its exit status and
// output, with closed formulas for the expected numbers where there are any. runBothFormats gives
// the result as JSON and as CSV records, so the two can be held against each other;
// runAnalyzeProgram gives the raw output of one run. The parameterized test at the end goes
// further: it takes the sample times from the program's own step result, has koru-import write a
// copy of the netlist, and compares the samples with a transient run of ngspice.
const std::string kSecondOrder = "1/(s^2+0.5*s+1)";  // zeta = 0.25, wn = 1

TEST(StepCommand, BothFormatsAndTheInformation) {
    const BothFormats run = runBothFormats({"step", "--tf", kSecondOrder, "--to", "30", "--points", "301"});
    ASSERT_TRUE(run.ok);
    const auto& points = run.json["points"];
    ASSERT_EQ(points.size(), 301u);
    EXPECT_EQ(run.json["time_unit"], "s");
    EXPECT_DOUBLE_EQ(points[300]["t"].get<double>(), 30);
    // With wn = 1 the damped frequency is wd = sqrt(1 - 0.0625) = 0.968, so the peak comes at pi /
    // wd = 3.245 s and the overshoot is 100 * exp(-0.25 * 3.245) = 44.4 percent.
    const double zeta = 0.25, wd = std::sqrt(1 - zeta * zeta);
    const auto& info = run.json["info"];
    EXPECT_NEAR(info["final"].get<double>(), 1, 1E-15);
    EXPECT_NEAR(info["peak_time"].get<double>(), std::numbers::pi / wd, 1E-9);
    EXPECT_NEAR(info["overshoot_pct"].get<double>(), 100 * std::exp(-zeta * std::numbers::pi / wd), 1E-9);
    // No --settle was given, so this is the default band.
    EXPECT_EQ(info["settle_pct"].get<double>(), 2);
    // The CSV holds the same samples and the information records.
    int samples = 0;
    // Samples and information records share one table, told apart by kind; a time such as
    // settling_time stands in column t, a value such as overshoot_pct in column y. The samples
    // must come in the order of the JSON points, because the counter serves as their index.
    for (size_t r = 0; r < run.csv.records.size(); ++r) {
        const std::string& kind = run.csv.text(r, "kind");
        if (kind == "point") {
            EXPECT_EQ(run.csv.number(r, "y"), points[size_t(samples)]["y"].get<double>());
            ++samples;
        } else if (kind == "overshoot_pct") {
            EXPECT_EQ(run.csv.number(r, "y"), info["overshoot_pct"].get<double>());
        } else if (kind == "settling_time") {
            EXPECT_EQ(run.csv.number(r, "t"), info["settling_time"].get<double>());
        }
    }
    EXPECT_EQ(samples, 301);
    EXPECT_EQ(run.csv.unit("t"), "s");
    // --settle 5 settles sooner.
    const AnalyzeRun five = runAnalyzeProgram({"step", "--tf", kSecondOrder, "--settle", "5", "--format", "json"});
    ASSERT_EQ(five.status, 0) << five.err;
    // A wider band around the final value is entered for good earlier, so 5 percent must give a
    // shorter time than the 2 percent above.
    EXPECT_LT(parseJson(five.out)["info"]["settling_time"].get<double>(), info["settling_time"].get<double>());
}

TEST(StepCommand, NonSettlingFunctionSaysSo) {
    const AnalyzeRun run = runAnalyzeProgram({"step", "--tf", "1/(s*(s+1))", "--to", "5", "--format", "json"});
    // A response that never settles is a result and not an error: the status stays 0, final is
    // null and a note is given.
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = parseJson(run.out);
    EXPECT_FALSE(json["settles"].get<bool>());
    EXPECT_TRUE(json["info"]["final"].is_null());
    ASSERT_FALSE(json["notes"].empty());
    // y = t - 1 + e^-t.
    EXPECT_NEAR(json["points"].back()["y"].get<double>(), 4 + std::exp(-5.0), 1E-12);
}

TEST(TimeCommands, UsageErrors) {
    // Each list is a working command with one option that is out of range or not taken by that
    // command. All must end with status 2 and leave the standard output empty.
    const std::vector<std::vector<std::string>> bad = {
        {"step", "--tf", kSecondOrder, "--from", "1"},
        {"step", "--tf", kSecondOrder, "--to", "-1"},
        {"step", "--tf", kSecondOrder, "--points", "1"},
        {"step", "--tf", kSecondOrder, "--settle", "0"},
        {"impulse", "--tf", kSecondOrder, "--settle", "5"},
        {"step", "--tf", kSecondOrder, "--lin"},
    };
    for (const auto& arguments : bad) {
        const AnalyzeRun run = runAnalyzeProgram(arguments);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(RootLocusCommand, FieldsInBothFormats) {
    const BothFormats run = runBothFormats({"rlocus", "--tf", "1/(s*(s+1)*(s+2))"});
    ASSERT_TRUE(run.ok);
    const nlohmann::json& j = run.json;
    ASSERT_EQ(j["branches"].size(), 3u);
    // The closed loop has s^3 + 3s^2 + 2s + k = 0. At s = jw the imaginary part gives w^2 = 2 and
    // the real part k = 3w^2 = 6.
    EXPECT_NEAR(j["axis_crossings"][0]["k"].get<double>(), 6, 1E-12);
    EXPECT_NEAR(j["axis_crossings"][0]["w"].get<double>(), std::sqrt(2.0), 1E-12);
    // The derivative 3s^2 + 6s + 2 is zero at -1 +- 1/sqrt(3). For positive k only -0.423 is on
    // the locus, between the poles 0 and -1.
    EXPECT_NEAR(j["breakaway"][0]["re"].get<double>(), -1 + 1 / std::sqrt(3.0), 1E-12);
    // The poles 0, -1 and -2 have the mean -1, and with no zeros all three branches go to infinity
    // along asymptotes.
    EXPECT_EQ(j["asymptotes"]["center"].get<double>(), -1);
    EXPECT_EQ(j["asymptotes"]["angles_deg"].size(), 3u);
    size_t branchRecords = 0;
    // The comparison counts as 0 or 1, so the sum is the number of CSV branch records, which must
    // equal the points of all JSON branches together.
    for (size_t r = 0; r < run.csv.records.size(); ++r) branchRecords += run.csv.text(r, "kind") == "branch";
    size_t points = 0;
    for (const auto& b : j["branches"]) points += b.size();
    EXPECT_EQ(branchRecords, points);
    const AnalyzeRun negative = runAnalyzeProgram({"rlocus", "--tf", "1/(s*(s+1)*(s+2))", "--negative", "--format", "json"});
    ASSERT_EQ(negative.status, 0);
    const nlohmann::json negativeLocus = parseJson(negative.out);  // alive through the loop
    for (const auto& b : negativeLocus["branches"])
        for (const auto& p : b) EXPECT_LE(p["k"].get<double>(), 0);
}

TEST(ClosedLoopCommand, PeaksAndBothFormats) {
    const BothFormats run = runBothFormats({"closed-loop", "--tf", "1/(s*(s+1))", "--from", "0.1", "--to", "10"});
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.json["k"].get<double>(), 1);
    // With k = 1 the closed loop is 1/(s^2 + s + 1), so zeta = 0.5. Its peak is 1 / (2 * zeta *
    // sqrt(1 - zeta^2)) = 1.1547 at w = sqrt(1 - 2 * zeta^2) = 0.7071. The frequency gets a wider
    // tolerance because the curve is flat at its peak.
    EXPECT_NEAR(run.json["mt"]["value"].get<double>(), 2 / std::sqrt(3.0), 1E-12);
    EXPECT_NEAR(run.json["mt"]["w"].get<double>(), std::sqrt(0.5), 1E-8);
    EXPECT_TRUE(run.json["stable"].get<bool>());
    const AnalyzeRun nichols = runAnalyzeProgram({"nichols", "--tf", "1/(s*(s+1))", "--format", "json"});
    ASSERT_EQ(nichols.status, 0) << nichols.err;
    EXPECT_FALSE(parseJson(nichols.out)["points"].empty());
}

TEST(TimeCommands, Plots) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("koru-time-plots-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<std::vector<std::string>> runs = {
        {"step", "--tf", kSecondOrder}, {"impulse", "--tf", kSecondOrder}, {"rlocus", "--tf", "1/(s*(s+1)*(s+2))"},
        {"closed-loop", "--tf", "1/(s*(s+1))"}, {"nichols", "--tf", "1/(s*(s+1))"}};
    // The arguments are copied, not referenced, because --plot and the file are appended to them.
    // The command's name also names its file.
    for (auto arguments : runs) {
        const std::string file = (dir / (arguments[0] + ".svg")).string();
        arguments.insert(arguments.end(), {"--plot", file});
        const AnalyzeRun run = runAnalyzeProgram(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // file_size throws when the file does not exist, so a plot that was not written fails the
        // test too.
        EXPECT_GT(fs::file_size(file), 1000u) << arguments[0];
    }
    fs::remove_all(dir);
}

// The step of every example netlist against ngspice .tran of koru-import's
// ngspice copy (ideal amplifiers as gains of 1E9) driven by a step of 1 ps
// rise, at tight tolerances: within 1E-4 of the final value.
struct ExampleCase {
    const char* path;
    // The node whose voltage is compared; koru-analyze, koru-import and the ngspice run all get
    // this same name.
    const char* node;
};

// GoogleTest finds this function by the argument's type and shows the path for a failed case
// instead of the bytes of the struct.
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.path; }

class StepAgainstNgspice : public testing::TestWithParam<ExampleCase> {};

TEST_P(StepAgainstNgspice, Transient) {
    if (!haveNgspice()) GTEST_SKIP() << "ngspice is not installed";
    const std::string netlist = std::string(KORU_EXAMPLES) + "/" + GetParam().path;
    // koru-import below gets the same --normalize 1000, as both results must describe the same
    // circuit.
    const AnalyzeRun step = runAnalyzeProgram({"step", netlist, "--node", GetParam().node, "--normalize", "1000",
                                               "--hz", "--points", "201", "--format", "json"});
    ASSERT_EQ(step.status, 0) << step.err;
    const nlohmann::json json = parseJson(step.out);
    const auto& points = json["points"];
    const double to = points.back()["t"].get<double>();
    // The sign is dropped, so an inverting circuit gets a positive scale. A missing final value,
    // or one of 0, gives the scale 1, since a tolerance relative to 0 could not be met.
    const double final = json["info"]["final"].is_null() ? 1.0 : std::fabs(json["info"]["final"].get<double>());
    const double scale = final > 0 ? final : 1.0;
    // The ngspice copy, its source a step and its analysis a transient.
    const fs::path dir = fs::temp_directory_path() / ("koru-step-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string copyPath = (dir / "copy.cir").string();
    const std::string command = std::string(KORU_BIN_DIR) + "/koru-import '" + netlist + "' --output " +
                                GetParam().node + " --normalize 1000 --dir '" + dir.string() + "' --spice '" +
                                copyPath + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(copyPath);
    std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The copy is in memory by now, so the folder can go before ngspice runs.
    fs::remove_all(dir);
    // The source rises from 0 to 1 at t = 0 and holds for 1 s, so the compared time span has to be
    // shorter than that.
    copy = std::regex_replace(copy, std::regex(R"(DC 0 AC 1)"), "DC 0 PULSE(0 1 0 1e-12 1e-12 1 2)");
    // Everything from the .ac line on is cut off, and the + 1 keeps the newline before it.
    copy = copy.substr(0, copy.find("\n.ac ") + 1);
    std::string log;
    const auto rows = runNgspiceTransient(copy, to, GetParam().node, &log);
    // Linear interpolation between ngspice's samples needs them close together; too few would add
    // an error of their own. The log shows why a run gave no rows.
    ASSERT_GT(rows.size(), 1000u) << log;
    // ngspice's samples interpolated linearly at ours.
    size_t j = 0;
    for (const auto& p : points) {
        const double t = p["t"].get<double>();
        EXPECT_NEAR(p["y"].get<double>(), interpolatedRow(rows, t, j), 1E-4 * scale) << GetParam().path << " t = " << t;
    }
}

// One case for each netlist. Only tow_thomas is read at the node lp, the others at out.
INSTANTIATE_TEST_SUITE_P(Examples, StepAgainstNgspice,
                         testing::Values(ExampleCase{"rc_ladder/rc_ladder.cir", "out"},
                                         ExampleCase{"sallen_key_import/sallen_key.cir", "out"},
                                         ExampleCase{"rlc_bandpass/rlc_bandpass.cir", "out"},
                                         ExampleCase{"tow_thomas/tow_thomas.cir", "lp"},
                                         ExampleCase{"mfb_bandpass/mfb_bandpass.cir", "out"},
                                         ExampleCase{"butterworth4/butterworth4.cir", "out"}));

}  // namespace
}  // namespace koru::test
