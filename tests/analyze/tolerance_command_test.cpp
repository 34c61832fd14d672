// koru-analyze tolerance and --plot, run as a user runs them: the bands
// against the sensitivities the sensitivity and roots commands give, the
// Monte Carlo run of the 4th-order active filter of examples/butterworth4
// against the worst-case band, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "analyze/analyze_support.h"
#include "support/golden_image.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// Every test here but the ladder one reads this folder, so its element names, its eight R and C
// and its two pole pairs are fixed expectations below; changing the example changes them.
const std::string kFilter = exampleFolder("butterworth4");

// Keyed by element name so that the tests can look tolerances up with at(), which throws and so
// fails the test when an element with a sensitivity was given no tolerance.
std::map<std::string, double> tolerancesOf(const nlohmann::json& doc) {
    std::map<std::string, double> t;
    for (const auto& e : doc["tolerances"]) t[e["element"]] = e["tolerance"];
    return t;
}

// worst = sum |S| t and RSS = sqrt(sum (S t)^2) of the sensitivity command's
// values, turned into dB about the nominal curve.
TEST(ToleranceCommand, BandsAreTheSumsOfTheElementSensitivities) {
    const std::vector<std::string> sweep = {"--from", "0.1", "--to", "10", "--points", "31"};
    // A bare letter sets the tolerance of every element of that kind and a full name sets one
    // element: R1 gets 0.01 and every C 0.05, while R3 gets 0.001 because its own entry wins over
    // R=1%.
    std::vector<std::string> args = {"tolerance", kFilter, "--tol", "R=1%,C=5%,R3=0.1%"};
    args.insert(args.end(), sweep.begin(), sweep.end());
    const BothFormats tol = runBothFormats(args);
    ASSERT_TRUE(tol.ok);
    std::vector<std::string> sargs = {"sensitivity", kFilter, "--format", "json"};
    // Both commands must run over the same sweep, because the loop below pairs their results by
    // index k alone and does not compare the two frequency lists.
    sargs.insert(sargs.end(), sweep.begin(), sweep.end());
    const AnalyzeRun sens = runAnalyzeProgram(sargs);
    ASSERT_EQ(sens.status, 0) << sens.err;
    const nlohmann::json s = parseJson(sens.out);
    const std::map<std::string, double> t = tolerancesOf(tol.json);
    EXPECT_EQ(t.at("R1"), 0.01);
    EXPECT_EQ(t.at("R3"), 0.001);
    EXPECT_EQ(t.at("C22"), 0.05);
    EXPECT_EQ(t.size(), 8u);  // no tolerance for V1, O1, O2
    const auto& points = tol.json["points"];
    ASSERT_EQ(points.size(), 31u);
    ASSERT_EQ(tol.csv.records.size(), 31u);
    for (size_t k = 0; k < points.size(); ++k) {
        double worst = 0, rss2 = 0;
        for (const auto& e : s["elements"]) {
            // The sensitivities are relative ones, so S times t is the relative change of the
            // gain: S = -0.5 at t = 5 % gives st = -0.025, which adds 0.025 to the worst case and
            // 0.000625 to the sum of squares. The sign drops out of both sums.
            const double st = double(e["sensitivity"][k]) * t.at(e["name"]);
            worst += std::abs(st);
            rss2 += st * st;
        }
        const auto& p = points[k];
        const double db = p["db"];
        // The band is symmetric as a ratio but not in dB: worst = 0.05 gives +0.424 dB above the
        // nominal curve and -0.446 dB below it. The lower edge needs a sum below 1, as the
        // logarithm has no finite value from there on.
        EXPECT_NEAR(double(p["worst_high_db"]), db + 20 * std::log10(1 + worst), 1e-9);
        EXPECT_NEAR(double(p["worst_low_db"]), db + 20 * std::log10(1 - worst), 1e-9);
        EXPECT_NEAR(double(p["rss_high_db"]), db + 20 * std::log10(1 + std::sqrt(rss2)), 1e-9);
        EXPECT_NEAR(double(p["rss_low_db"]), db + 20 * std::log10(1 - std::sqrt(rss2)), 1e-9);
        // Without --monte-carlo the mc_ fields stay in both formats but hold no number: null in
        // JSON, and a cell that the CSV reader returns as NaN.
        EXPECT_TRUE(p["mc_p1_db"].is_null());
        // The CSV holds the same numbers.
        EXPECT_EQ(tol.csv.number(k, "w"), double(p["w"]));
        EXPECT_EQ(tol.csv.number(k, "worst_low_db"), double(p["worst_low_db"]));
        EXPECT_EQ(tol.csv.number(k, "rss_high_db"), double(p["rss_high_db"]));
        EXPECT_TRUE(std::isnan(tol.csv.number(k, "mc_p99_db")));
    }
    EXPECT_EQ(tol.csv.unit("worst_low_db"), "dB");
    EXPECT_TRUE(tol.json["monte_carlo"].is_null());
    // The sentence on the distribution stands in the note cell of the first record, and the next
    // record has an empty one.
    EXPECT_EQ(tol.csv.text(0, "note"), std::string(tol.json["distribution"]));
    EXPECT_EQ(tol.csv.text(1, "note"), "");
    EXPECT_NE(std::string(tol.json["distribution"]).find("uniform within its tolerance, sigma = t/sqrt(3)"),
              std::string::npos);
}

// The spreads of Q and wo of each pole pair are the same sums over the
// roots command's sensitivities.
TEST(ToleranceCommand, QAndWoOfEveryPolePair) {
    const AnalyzeRun tol = runAnalyzeProgram({"tolerance", kFilter, "--tol", "R=1%,C=2%", "--format", "json"});
    const AnalyzeRun roots = runAnalyzeProgram({"roots", kFilter, "--format", "json"});
    ASSERT_EQ(tol.status, 0) << tol.err;
    ASSERT_EQ(roots.status, 0) << roots.err;
    const nlohmann::json a = parseJson(tol.out), r = parseJson(roots.out);
    ASSERT_EQ(a["poles"].size(), 2u);  // two conjugate pairs
    for (const auto& p : a["poles"]) {
        // A conjugate pair is listed once, by its member in the upper half plane, so four poles
        // give two entries.
        EXPECT_GE(double(p["im"]), 0);
        bool found = false;
        for (const auto& row : r["roots"]) {
            // The pole is matched by exact equality of both coordinates, which holds only while
            // both commands print the same doubles. Zeros and the lower member of each pair fall
            // through to the next row, and found catches a pole that no row matches.
            if (row["kind"] != "pole" || row["re"] != p["re"] || row["im"] != p["im"]) continue;
            found = true;
            double q = 0, wo = 0, q2 = 0, wo2 = 0;
            for (auto it = row["sensitivities"].begin(); it != row["sensitivities"].end(); ++it) {
                // The first letter of the name picks the tolerance given on the command line: 1 %
                // for R, and 2 % for anything else, which stands for the capacitors.
                const double t = it.key()[0] == 'R' ? 0.01 : 0.02;
                const double sq = double((*it)["q"]) * t, swo = double((*it)["wo"]) * t;
                q += std::abs(sq), wo += std::abs(swo), q2 += sq * sq, wo2 += swo * swo;
            }
            EXPECT_NEAR(double(p["q_worst"]), q, 1e-12);
            EXPECT_NEAR(double(p["wo_worst"]), wo, 1e-12);
            EXPECT_NEAR(double(p["q_rss"]), std::sqrt(q2), 1e-12);
            EXPECT_NEAR(double(p["wo_rss"]), std::sqrt(wo2), 1e-12);
            EXPECT_EQ(p["q"], row["q"]);
        }
        EXPECT_TRUE(found) << p;
    }
    // Unity-gain Sallen-Key stages with equal resistors: S(wo) = -1/2 for
    // every R and C of the stage, so wo moves by 4 x 1/2 x 1.5 % = 3 %.
    EXPECT_NEAR(double(a["poles"][0]["wo_worst"]), 0.03, 1e-6);
}

// 1 % resistors and capacitors, 10 000 circuits: the 1 % and 99 %
// percentiles lie inside the worst-case band at every frequency, and the
// check of the linear estimate finds nothing to note; the same seed gives
// the same result.
TEST(ToleranceCommand, MonteCarloOfTheFourthOrderFilterLiesInsideTheWorstCaseBand) {
    const std::vector<std::string> args = {"tolerance", kFilter,  "--tol",    "R=1%,C=1%", "--monte-carlo",
                                           "10000",      "--points", "101", "--format", "json"};
    const AnalyzeRun run = runAnalyzeProgram(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = parseJson(run.out);
    EXPECT_EQ(doc["monte_carlo"]["samples"], 10000);
    // No --seed and no --distribution are passed, so this line and the next pin the defaults, 1
    // and uniform.
    EXPECT_EQ(doc["monte_carlo"]["seed"], 1);
    EXPECT_EQ(doc["monte_carlo"]["distribution"], "uniform");
    ASSERT_EQ(doc["points"].size(), 101u);
    for (const auto& p : doc["points"]) {
        // The percentiles are held to the band, but the minimum and maximum are only ordered
        // against them: the band is a first-order estimate, and an extreme sample may pass it
        // slightly.
        EXPECT_GE(double(p["mc_p1_db"]), double(p["worst_low_db"])) << p["w"];
        EXPECT_LE(double(p["mc_p99_db"]), double(p["worst_high_db"])) << p["w"];
        EXPECT_LE(double(p["mc_min_db"]), double(p["mc_p1_db"]));
        EXPECT_LE(double(p["mc_p1_db"]), double(p["mc_p50_db"]));
        EXPECT_LE(double(p["mc_p99_db"]), double(p["mc_max_db"]));
    }
    EXPECT_TRUE(doc["notes"].empty()) << doc["notes"];
    // The whole text is compared, so a timestamp or any random state not derived from the seed
    // would fail here.
    EXPECT_EQ(runAnalyzeProgram(args).out, run.out);
}

// RLC ladders (a source inductor: a branch row without a diagonal entry,
// so that the elimination exchanges rows) of 10 and 100 sections, whose
// matrices the Monte Carlo run solves as a band: at 1 % the samples agree
// with the first-order bands from the adjoint sensitivities (inside the
// worst case; spread and median as the check of the linear estimate
// wants), down to -150 dB.
TEST(ToleranceCommand, MonteCarloOfLaddersAgreesWithTheFirstOrderBands) {
    // The process id keeps test programs that run at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("koru_mc_ladder_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const int sections : {10, 100}) {
        const fs::path netlist = dir / ("ladder" + std::to_string(sections) + ".cir");
        {
            // The inner scope closes the stream, and so flushes the netlist, before the program is
            // started on it.
            std::ofstream out(netlist);
            out << "RLC ladder\nV1 n0 0 AC 1\nL1 n0 a 1m\nR0 a n1 50\n";
            // R0 already feeds n1, so pass k joins n(k) to n(k+1) and loads n(k+1) with a
            // capacitor. For 10 sections it runs nine times and ends at n10, the node asked for as
            // output below.
            for (int k = 1; k < sections; ++k)
                out << "R" << k << " n" << k << " n" << k + 1 << " 1k\nC" << k << " n" << k + 1 << " 0 10n\n";
            out << ".end\n";
        }
        const std::string last = "n" + std::to_string(sections);
        // The longer ladder attenuates far more at the same frequency, so its sweep ends at 1 kHz
        // instead of 100 kHz. Both then reach down to about the same level at their upper end.
        const AnalyzeRun run = runAnalyzeProgram({"tolerance", netlist.string(), "--node", last, "--normalize", "1000",
                                                  "--hz", "--from", "1", "--to", sections == 10 ? "100000" : "1000",
                                                  "--points", "21", "--tol", "R=1%,C=1%,L=1%", "--monte-carlo", "400",
                                                  "--format", "json"});
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json doc = parseJson(run.out);
        ASSERT_EQ(doc["points"].size(), 21u);
        for (const auto& p : doc["points"]) {
            EXPECT_GE(double(p["mc_p1_db"]), double(p["worst_low_db"])) << sections << " " << p["w"];
            EXPECT_LE(double(p["mc_p99_db"]), double(p["worst_high_db"])) << sections << " " << p["w"];
            EXPECT_LE(double(p["mc_min_db"]), double(p["mc_p1_db"]));
            EXPECT_LE(double(p["mc_p99_db"]), double(p["mc_max_db"]));
        }
        EXPECT_TRUE(doc["notes"].empty()) << doc["notes"];
    }
    fs::remove_all(dir);
}

// At 30 % the response is no longer close to linear in the element values, so the samples must
// leave the first-order estimate. The fixed seed makes that outcome repeatable. For the normal
// distribution sigma is t/3, here 10 %, against t/sqrt(3), about 17 %, for the uniform one.
TEST(ToleranceCommand, LargeTolerancesNoteWhereTheLinearEstimateBreaksDown) {
    const AnalyzeRun run = runAnalyzeProgram({"tolerance", kFilter, "--tol", "R=30%,C=30%", "--monte-carlo", "2000",
                                              "--seed", "9", "--distribution", "normal", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = parseJson(run.out);
    EXPECT_EQ(doc["monte_carlo"]["distribution"], "normal");
    EXPECT_NE(std::string(doc["distribution"]).find("sigma = t/3"), std::string::npos);
    int breaks = 0;
    // Other notes may stand beside the wanted ones, so the loop counts those holding the phrase
    // and asks for at least one, whatever their number or order.
    for (const auto& n : doc["notes"])
        breaks += std::string(n["reason"]).find("linear estimate breaks down") != std::string::npos ? 1 : 0;
    EXPECT_GT(breaks, 0) << doc["notes"];
}

TEST(ToleranceCommand, RefusalsSayWhatIsWrong) {
    const fs::path dir = fs::temp_directory_path() / ("koru_tol_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "bad.tol") << "R1, 1%\r\nC11 five\r\n";
    // Each case pairs a command line with its exit status and a part of the message. Status 2 goes
    // with options that are wrong in themselves or name an unknown element. Status 1 goes with a
    // file that cannot be read, parsed or written, and with an element whose value has no
    // sensitivity. A tolerance without a percent sign is a fraction, so R=1 means 100 %.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"tolerance", kFilter}, 2, "tolerance needs --tol LIST or --tol-file FILE"},
        {{"tolerance", kFilter, "--tol", "R=1"}, 2, "is 100 % or more"},
        {{"tolerance", kFilter, "--tol", "R9=1%"}, 2, "--tol: the circuit has no element R9"},
        {{"tolerance", kFilter, "--tol", "V=1%"}, 1, "the value of V1 has no sensitivity"},
        {{"tolerance", kFilter, "--tol-file", (dir / "none.tol").string()}, 1, "none.tol"},
        {{"tolerance", kFilter, "--tol-file", (dir / "bad.tol").string()}, 1, "bad.tol line 2: the tolerance"},
        {{"tolerance", kFilter, "--tol", "R=1%", "--monte-carlo", "0"}, 2, "--monte-carlo needs 1"},
        {{"tolerance", kFilter, "--tol", "R=1%", "--distribution", "flat"}, 2, "--distribution is uniform or normal"},
        {{"tolerance", kFilter, "--tol", "R=1%", "--seed", "-3"}, 2, "--seed needs a whole number"},
        {{"response", kFilter, "--plot", (dir / "x.jpg").string()}, 2, "--plot needs a file ending in .svg, .png or .pdf"},
        {{"response", kFilter, "--plot", (dir / "no/such/x.png").string()}, 1, "x.png"},
        {{"complement", kFilter, "--type", "low", "--plot", (dir / "c.png").string()}, 2,
         "--plot: the complement command draws no plot"},
    };
    for (const Case& c : cases) {
        const AnalyzeRun run = runAnalyzeProgram(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
        // The message is searched for as a part of stderr, which leaves room for the temporary
        // path around it. A refusal must also leave stdout empty, so that a reader of the output
        // never takes it for a result.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << c.args.back();
    }
    fs::remove_all(dir);
}

// Every command that draws writes its picture at 1200 x 800, in each
// format, beside its usual output.
TEST(PlotOption, EveryCommandDrawsItsFigure) {
    const fs::path dir = fs::temp_directory_path() / ("koru_plot_cmd_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The arguments are kept without --plot; the loop adds the option and the path to a copy. Each
    // case has its own file name, so a picture found afterwards belongs to that case and not to an
    // earlier one.
    struct Case {
        std::vector<std::string> args;
        const char* file;
    } cases[] = {
        {{"response", kFilter, "--margins"}, "bode.png"},
        {{"sensitivity", kFilter, "--top", "3"}, "sens.svg"},
        {{"roots", kFilter}, "pz.pdf"},
        {{"margins", exampleFolder("tow_thomas")}, "nyquist.png"},
        {{"criterion", exampleFolder("tow_thomas"), "--k", "-0.5", "--log-radius"}, "criterion.svg"},
        {{"tolerance", kFilter, "--tol", "R=1%,C=5%", "--monte-carlo", "500"}, "tol.png"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--plot");
        args.push_back((dir / c.file).string());
        const AnalyzeRun run = runAnalyzeProgram(args);
        ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
        EXPECT_FALSE(run.out.empty());
        ASSERT_TRUE(fs::exists(dir / c.file)) << c.file;
        const std::string name = c.file;
        // The PNG files are decoded to read back their size in pixels; for SVG and PDF the test
        // asks that the file exists.
        if (name.ends_with(".png")) {
            const RgbImage img = readPngFile((dir / c.file).string());
            EXPECT_EQ(img.width, 1200);
            EXPECT_EQ(img.height, 800);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace koru::test
