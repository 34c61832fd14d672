// koru-analyze response, read back through a JSON parser and a CSV reader,
// against loopcheck's own response, against H(jw) formed from the roots, and
// against a finite difference of its own phase for the group delay.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "analyze_support.h"
#include "stability/response.h"

namespace koru::test {
namespace {

// Degrees in a radian: multiplied by to get degrees, divided by to get back to radians.
constexpr double kDeg = 180.0 / std::numbers::pi;

// H(jw) from the roots and the ratio of the leading coefficients.
std::complex<double> fromRoots(const NetworkFunction& fn, double w) {
    const std::complex<double> s(0, w);
    // A product of root factors fixes H only up to a constant, which is the ratio of the leading
    // coefficients. With no zeros the numerator is just that constant. The result is H only if the
    // root lists belong to the coefficients.
    std::complex<double> h = fn.numerator.back() / fn.denominator.back();
    for (const Root& z : fn.zeros) h *= s - std::complex<double>(z.re, z.im);
    for (const Root& p : fn.poles) h /= s - std::complex<double>(p.re, p.im);
    return h;
}

// The continuous phase from the roots: each factor's argument is continuous
// in w for a root off the axis, so the sum needs no unwrapping.
double rootPhaseDeg(const NetworkFunction& fn, double w) {
    const std::complex<double> s(0, w);
    // The ratio is real, so this starts at 0 when it is positive and at pi when it is negative.
    double phase = std::arg(std::complex<double>(fn.numerator.back() / fn.denominator.back()));
    // A real zero at 0.3 gives -0.3 + jw, whose argument stays between 90 and 180 degrees for w >
    // 0. A complex root in the right half plane would make its argument jump by 360 degrees as w
    // passes its imaginary part, so the tests keep their right half plane zeros real.
    for (const Root& z : fn.zeros) phase += std::arg(s - std::complex<double>(z.re, z.im));
    for (const Root& p : fn.poles) phase -= std::arg(s - std::complex<double>(p.re, p.im));
    return phase * kDeg;
}

// The gain goes into the numerator alone and D keeps a leading coefficient of 1. The lists are
// stored beside the coefficients made from them, so both describe one function.
NetworkFunction fromRootLists(const std::vector<Root>& zeros, const std::vector<Root>& poles, double gain) {
    return makeNetworkFunction(polynomialFromRoots(zeros, gain), polynomialFromRoots(poles, 1.0), zeros, poles);
}

// No field reads as an infinity or NaN: CSV fields are numbers or empty
// (the note column aside), JSON point members numbers or null.
void expectNoNonNumbers(const CsvColumns& csv, const nlohmann::json& json) {
    const int note = csv.column("note");
    for (const auto& record : csv.records) {
        for (size_t i = 0; i < record.size(); ++i) {
            if (static_cast<int>(i) == note || record[i].empty()) continue;
            size_t used = 0;
            const double v = std::stod(record[i], &used);
            // std::stod accepts "inf" and "nan" and stops quietly at trailing text. isfinite
            // rejects the first two, and comparing used with the length rejects a field such as
            // "1.5x".
            EXPECT_TRUE(used == record[i].size() && std::isfinite(v)) << record[i];
        }
    }
    for (const auto& point : json["points"]) {
        for (const auto& [key, value] : point.items()) {
            EXPECT_TRUE(value.is_null() || value.is_number()) << key << " = " << value;
        }
    }
}

TEST(ResponseCommand, CsvAndJsonOfTheLadderAgreeWithEachOtherWithTheRootsAndWithLoopcheck) {
    const std::string folder = exampleFolder("rc_ladder");
    const AnalyzeRun csvRun = runAnalyzeProgram({"response", folder, "--points", "61"});
    const AnalyzeRun jsonRun = runAnalyzeProgram({"response", folder, "--points", "61", "--format", "json"});
    ASSERT_EQ(csvRun.status, 0) << csvRun.err;
    ASSERT_EQ(jsonRun.status, 0) << jsonRun.err;
    EXPECT_EQ(csvRun.err, "");
    const CsvColumns csv = readCsvColumns(csvRun.out);
    const nlohmann::json json = parseJson(jsonRun.out);
    // Fatal, because the loop below indexes both outputs up to 60.
    ASSERT_EQ(csv.records.size(), 61u);
    ASSERT_EQ(json["points"].size(), 61u);
    EXPECT_EQ(csv.unit("w"), "w/wo");
    EXPECT_EQ(csv.unit("db"), "dB");
    EXPECT_EQ(csv.unit("phase_deg"), "deg");
    EXPECT_EQ(json["frequency_unit"], "w/wo");
    EXPECT_EQ(json["command"], "response");
    EXPECT_TRUE(json["notes"].empty());

    // Reads the folder given to the program, so the reference is formed from the same stored
    // roots.
    const NetworkFunction fn = readDataFolder(folder);
    for (size_t i = 0; i < 61; ++i) {
        const nlohmann::json& p = json["points"][i];
        const double w = p["w"];
        // Exact equality: both formats have to carry enough digits to give back the same double.
        EXPECT_EQ(csv.number(i, "w"), w);
        EXPECT_EQ(csv.number(i, "magnitude"), p["magnitude"].get<double>());
        EXPECT_EQ(csv.number(i, "phase_deg"), p["phase_deg"].get<double>());
        const std::complex<double> h = fromRoots(fn, w);
        EXPECT_NEAR(p["magnitude"].get<double>() / std::abs(h), 1.0, 1e-9) << "w = " << w;
        // Matches the tolerance on the magnitude: a relative error of 1e-9 is about 8.7e-9 dB.
        EXPECT_NEAR(p["db"].get<double>(), 20 * std::log10(std::abs(h)), 1e-8);
        // Compared without reducing by 360, so a phase that is off by a whole turn fails here.
        EXPECT_NEAR(p["phase_deg"].get<double>(), rootPhaseDeg(fn, w), 1e-7);
        const double p360 = p["phase_360_deg"];
        EXPECT_GE(p360, 0.0);
        EXPECT_LT(p360, 360.0);
        // std::remainder brings the difference into -180 to 180, so angles a whole turn apart
        // count as equal: 270 and -90 differ by 360, which becomes 0.
        EXPECT_NEAR(std::remainder(p360 - p["phase_deg"].get<double>(), 360.0), 0.0, 1e-9);
        // loopcheck keeps single precision.
        const Response single = evaluateResponse(fn, static_cast<float>(w));
        EXPECT_NEAR(single.magnitude / p["magnitude"].get<double>(), 1.0, 2e-5);
        EXPECT_NEAR(std::remainder(single.phase - p360, 360.0), 0.0, 2e-3);
    }
}

TEST(ResponseCommand, GroupDelayIsTheDerivativeOfThePhase) {
    // A sharp band-pass: the delay peaks at the resonance.
    const NetworkFunction fn = fromRootLists({{0, 0}}, {{-0.02, 1.0}, {-0.02, -1.0}, {-0.5, 0}}, 0.04);
    const std::string folder = writeDataFolder(fn);
    // Linear spacing puts the points 0.0005 apart. The central difference below spans 0.001, small
    // against the 0.02 real part that sets the width of the resonance.
    const AnalyzeRun run = runAnalyzeProgram({"response", folder, "--from", "0.5", "--to", "2", "--points",
                                              "3001", "--lin", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json points = parseJson(run.out)["points"];
    // Starts at 1 and stops before the last point because each check reads both neighbours. Steps
    // of 50 make 60 checks.
    for (size_t i = 1; i + 1 < points.size(); i += 50) {
        const double dw = points[i + 1]["w"].get<double>() - points[i - 1]["w"].get<double>();
        // Needs the continuous phase: a wrap between the two neighbours would add 360 degrees to
        // the difference and swamp the derivative.
        const double dphase = (points[i + 1]["phase_deg"].get<double>() - points[i - 1]["phase_deg"].get<double>()) / kDeg;
        const double delay = points[i]["group_delay"];
        EXPECT_NEAR(-dphase / dw, delay, 1e-3 * std::abs(delay) + 1e-6) << "w = " << points[i]["w"];
    }
}

// Nine points over six decades are a factor of about 5.6 apart, so a sharp resonance, with its
// turn of nearly 180 degrees, can fall wholly between two of them. Comparing neighbouring phases
// alone could not tell how many turns were passed.
TEST(ResponseCommand, PhaseUnwrapsOnCoarseSweepsOfSeededRandomFunctions) {
    std::mt19937 random(19);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 25; ++trial) {
        std::vector<Root> zeros, poles;
        const int pairs = 1 + static_cast<int>(unit(random) * 4);
        for (int k = 0; k < pairs; ++k) {
            const double wo = std::pow(10.0, -2 + 4 * unit(random));
            const double q = std::pow(10.0, -0.5 + 2.5 * unit(random));
            const double re = -wo / (2 * q);
            // q goes down to about 0.32, where wo^2 - re^2 is negative. The floor then gives an
            // imaginary part of 0.001 wo in place of the root of a negative number.
            const double im = std::sqrt(std::max(wo * wo - re * re, 1e-6 * wo * wo));
            poles.push_back({re, im});
            poles.push_back({re, -im});
        }
        // At most two zeros against at least two poles, so the numerator's degree never exceeds
        // the denominator's.
        const int zeroCount = static_cast<int>(unit(random) * 3);
        for (int k = 0; k < zeroCount; ++k) {
            // Zeros in either half plane, off the axis.
            const double sign = unit(random) < 0.5 ? -1 : 1;
            zeros.push_back({sign * std::pow(10.0, -2 + 4 * unit(random)), 0});
        }
        const NetworkFunction fn = fromRootLists(zeros, poles, 1.0 + unit(random));
        const std::string folder = writeDataFolder(fn);
        const AnalyzeRun run = runAnalyzeProgram({"response", folder, "--from", "0.001", "--to", "1000",
                                                  "--points", "9", "--format", "json"});
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json points = parseJson(run.out)["points"];
        // The program may start on another turn than the root sum. The difference at the first
        // point has to be a multiple of 360, and the same offset then has to hold at all points,
        // so a turn gained or lost along the sweep fails.
        const double offset = points[0]["phase_deg"].get<double>() - rootPhaseDeg(fn, points[0]["w"]);
        EXPECT_NEAR(std::remainder(offset, 360.0), 0.0, 1e-6);
        for (const auto& p : points) {
            EXPECT_NEAR(p["phase_deg"].get<double>() - offset, rootPhaseDeg(fn, p["w"]), 1e-6)
                << "trial " << trial << " w = " << p["w"];
        }
    }
}

TEST(ResponseCommand, PhaseUnwrapsWithoutUsableRootsOnSeparatedResonances) {
    // Roots in the file that do not belong to H (as a file may hold): the
    // phase is followed by sampling between the points.
    std::mt19937 random(1919);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 10; ++trial) {
        std::vector<Root> poles;
        for (int k = 0; k < 4; ++k) {
            const double wo = std::pow(10.0, -2 + k + 0.5 * unit(random));  // a decade apart or more
            // q is at least 1, so re^2 is at most a quarter of wo^2 and the root below needs no
            // floor.
            const double q = std::pow(10.0, 2.5 * unit(random));
            const double re = -wo / (2 * q);
            const double im = std::sqrt(wo * wo - re * re);
            poles.push_back({re, im});
            poles.push_back({re, -im});
        }
        NetworkFunction fn = fromRootLists({{0.3, 0}}, poles, 2.0);
        // Copied before the poles are changed: truth keeps the roots that match the coefficients
        // and supplies the expected phase.
        const NetworkFunction truth = fn;
        // Only the list changes. The coefficients, and with them H, stay as they were, so a phase
        // summed from the listed poles would differ from the expected one.
        for (Root& p : fn.poles) p.re *= 3;  // roots that no longer describe H
        const std::string folder = writeDataFolder(fn);
        const AnalyzeRun run = runAnalyzeProgram({"response", folder, "--from", "0.001", "--to", "1000",
                                                  "--points", "7", "--format", "json"});
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json points = parseJson(run.out)["points"];
        const double offset = points[0]["phase_deg"].get<double>() - rootPhaseDeg(truth, points[0]["w"]);
        for (const auto& p : points) {
            EXPECT_NEAR(p["phase_deg"].get<double>() - offset, rootPhaseDeg(truth, p["w"]), 1e-6)
                << "trial " << trial << " w = " << p["w"];
        }
    }
}

// Both cases have their axis roots at w = 1, and the sweep is chosen to land on that frequency
// exactly. The points on either side are ordinary and serve as the contrast.
TEST(ResponseCommand, ValuesThatDoNotExistAreEmptyOrNullWithAReason) {
    // Zero on the axis at w = 1 (N = s^2 + 1), and a pole on it at w = 2.
    struct Case {
        const char* name;
        NetworkFunction fn;
        // Columns that have to be empty in the CSV and null in the JSON at the middle point;
        // presentColumns holds those that have to read 0 there.
        std::vector<std::string> emptyColumns;
        std::vector<std::string> presentColumns;
    };
    const std::vector<Case> cases = {
        {"zero on the axis", fromRootLists({{0, 1}, {0, -1}}, {{-1, 0}, {-2, 0}, {-3, 0}}, 1.0),
         {"db", "phase_deg", "phase_360_deg", "group_delay"}, {"magnitude"}},
        {"pole on the axis", fromRootLists({}, {{0, 1}, {0, -1}}, 1.0),
         {"magnitude", "db", "phase_deg", "phase_360_deg", "group_delay"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = writeDataFolder(c.fn);
        // Three linear points give w = 0.5, 1 and 1.5, so row 1 is the one on the root.
        const BothFormats run = runBothFormats({"response", folder, "--from", "0.5", "--to", "1.5", "--points", "3", "--lin"});
        ASSERT_TRUE(run.ok);
        const CsvColumns& csv = run.csv;
        const nlohmann::json& json = run.json;
        expectNoNonNumbers(csv, json);
        ASSERT_EQ(csv.records.size(), 3u);
        EXPECT_EQ(csv.number(1, "w"), 1.0);
        EXPECT_NE(csv.text(1, "note"), "");
        EXPECT_EQ(csv.text(0, "note"), "");
        for (const std::string& col : c.emptyColumns) {
            EXPECT_EQ(csv.text(1, col), "") << col;
            EXPECT_TRUE(json["points"][1][col].is_null()) << col;
            // The same column is filled at w = 0.5, which shows that the gap comes from the point
            // and not from the column.
            EXPECT_NE(csv.text(0, col), "") << col;
        }
        for (const std::string& col : c.presentColumns) {
            // At a zero of H the magnitude is an ordinary 0, while its logarithm and its angle do
            // not exist.
            EXPECT_EQ(csv.number(1, col), 0.0) << col;
        }
        // Fatal, because the first note is read next. One note covers all the missing values of a
        // point.
        ASSERT_EQ(json["notes"].size(), 1u);
        EXPECT_EQ(json["notes"][0]["w"], 1.0);
        EXPECT_EQ(json["notes"][0]["reason"], csv.text(1, "note"));
    }
}

TEST(ResponseCommand, HertzOnTheCommandLineAndInTheOutput) {
    // The ladder is normalized to 1 kHz: 100 Hz ... 10 kHz is w = 0.1 ... 10.
    const std::string folder = exampleFolder("rc_ladder");
    const AnalyzeRun hz = runAnalyzeProgram({"response", folder, "--hz", "--from", "100", "--to", "10000", "--points", "5"});
    const AnalyzeRun w = runAnalyzeProgram({"response", folder, "--from", "0.1", "--to", "10", "--points", "5"});
    ASSERT_EQ(hz.status, 0) << hz.err;
    const CsvColumns a = readCsvColumns(hz.out);
    const CsvColumns b = readCsvColumns(w.out);
    EXPECT_EQ(a.unit("w"), "Hz");
    EXPECT_EQ(a.unit("group_delay"), "s");
    for (size_t i = 0; i < 5; ++i) {
        // The frequency in Hz is 1000 times the normalized w, so w = 0.1 pairs with 100 Hz.
        EXPECT_NEAR(a.number(i, "w") / (1000 * b.number(i, "w")), 1.0, 1e-12);
        EXPECT_NEAR(a.number(i, "magnitude") / b.number(i, "magnitude"), 1.0, 1e-12);
        // A delay in seconds times 2 pi 1000 rad/s is the delay per unit of normalized w: a
        // normalized delay of 1 is about 0.159 ms.
        EXPECT_NEAR(a.number(i, "group_delay") * 2 * std::numbers::pi * 1000 / b.number(i, "group_delay"), 1.0, 1e-12);
    }
}

}  // namespace
}  // namespace koru::test
