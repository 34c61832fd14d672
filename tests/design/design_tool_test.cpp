// The koru-design program: its exit statuses and one-line messages for bad
// input (nothing written), the JSON fields, and the data folder it writes,
// which koru-analyze and tolscan's readers take as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/network_function.h"
#include "support/sanitizer.h"

namespace {

namespace fs = std::filesystem;

// What one program run leaves behind, with both streams held whole so a test can search them after
// the files are gone. A status of -1 means there was no exit status to read.
struct Outcome {
    int status = 0;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error, so a missing output shows up
// as a failed search in the caller.
std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// GoogleTest builds a new fixture object for each test, so every test works in a folder of its own
// and may reuse names such as "filter" or "made".
class DesignTool : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/koru-design-tool-XXXXXX";
        dir_ = ::mkdtemp(pattern);
    }
    // Runs after a failed ASSERT too, so a failing test leaves no folder behind; its messages must
    // carry the output needed to understand it.
    void TearDown() override { fs::remove_all(dir_); }
    // Runs a program through the shell from inside the scratch folder, so relative paths in the
    // arguments land there and later runs in the same test find them. The arguments are pasted in
    // as they are: the shell splits them and resolves their quotes.
    Outcome run(const std::string& program, const std::string& arguments) {
        // KORU_BIN_DIR is joined to "/" as adjacent literals, so it must expand to a string
        // literal.
        const std::string command = "cd '" + dir_.string() + "' && " + KORU_BIN_DIR "/" + program + " " + arguments +
                                    " > out.txt 2> err.txt";
        Outcome r;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit status: on Linux exit 2 arrives as 512.
        // A program killed by a signal normally comes back as the shell's 128 plus the signal
        // number, 139 for a segmentation fault, which no test accepts.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readText(dir_ / "out.txt");
        r.err = readText(dir_ / "err.txt");
        // Both captures are read by now; removing them leaves only what the programs themselves
        // wrote.
        fs::remove(dir_ / "out.txt");
        fs::remove(dir_ / "err.txt");
        return r;
    }
    fs::path dir_;
};

TEST_F(DesignTool, BadInputIsOneLineAndNothingIsWritten) {
    struct Case {
        const char* arguments;
        // In this table 2 goes with arguments that are malformed, out of range or contradictory,
        // and 1 with well-formed requests that no design can satisfy.
        int status;
        // A part of the message, so the rest of its wording may change freely.
        const char* says;
    };
    // Two limits worked out: with a 3 dB pass edge, 120 dB at 1.01 times that edge takes a
    // Butterworth order of about 1389, far above 20. For 0.5 dB ripple, epsilon is 0.3493 and
    // sqrt(1 + epsilon^2) is 1.0593, so the smallest load ratio is 1.4086 / 0.7100 = 1.98 and a
    // ratio of 1 is refused.
    const Case cases[] = {
        {"lowpass --pass 1k --stop 1.01k --attenuation 120", 1, "no butterworth of order up to 20"},
        {"lowpass --pass 2k --stop 1k", 2, "a lowpass needs --pass below --stop"},
        {"bandpass --pass 1k,2k --stop 1.5k,3k", 2, "stop edges outside the pass edges"},
        {"lowpass --pass 1k --stop 2k --ripple 50 --attenuation 40", 2, "must exceed --ripple"},
        {"lowpass --family elliptic --pass 1k --stop 2k --realize sallen-key", 1, "take tow-thomas or khn"},
        {"bandstop --order 2 --pass 1k,3k --realize mfb", 1, "mfb realizes"},
        {"lowpass --pass 1k --stop 2k --impedance -5", 2, "--impedance"},
        {"lowpass --pass 1k --stop 2k --realize mfb --resistors E7", 2, "exact, E6, E12"},
        {"lowpass --pass 1k --stop 2k --family cauer", 2, "--family is"},
        {"wobble --pass 1k", 2, "the filter type is"},
        {"lowpass --order 21 --pass 1k", 2, "--order"},
        {"lowpass --pass 1k --stop 2k --monte-carlo 10", 2, "needs --tol"},
        {"lowpass --pass 1k --stop 2k --realize khn --tol 'X=1'", 2, "--tol"},
        {"lowpass --family elliptic --order 4 --pass 1k --realize lc-ladder --load-ratio 2", 1,
         "lc-ladder of elliptic of even order takes equal terminations (--load-ratio 1), not 2"},
        {"lowpass --family chebyshev --order 4 --ripple 0.5 --pass 1k --realize lc-ladder --load-ratio 1", 1,
         "--load-ratio of a chebyshev ladder of even order (0.5 dB ripple) is at least 1.98"},
        {"lowpass --order 3 --pass 1k --realize lc-ladder --load-ratio 0", 2, "--load-ratio needs a positive number"},
    };
    for (const Case& c : cases) {
        // Each row asks for a folder and a plot, since otherwise their absence below would prove
        // nothing. The rows share one scratch folder, so a file left by one row fails the later
        // ones too.
        const Outcome r = run("koru-design", std::string(c.arguments) + " --dir made --plot made.svg");
        EXPECT_EQ(r.status, c.status) << c.arguments << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(fs::exists(dir_ / "made")) << c.arguments;
        EXPECT_FALSE(fs::exists(dir_ / "made.svg")) << c.arguments;
    }
}

TEST_F(DesignTool, JsonHasTheFieldsOfTheFormat) {
    // Fewer circuits in the sanitizer build, whose Monte Carlo run is slow.
    const std::string samples = koru::test::kUnderSanitizer ? "4" : "50";
    const Outcome r = run("koru-design", "lowpass --family chebyshev --pass 1k --stop 3k --ripple 0.5 --attenuation 40 "
                                         "--realize best --tol 'R=1%,C=5%' --monte-carlo " + samples + " --format json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"samples\":" + samples), std::string::npos);
    // Matched as plain text, spacing included, so a change of the writer's layout fails here even
    // if the JSON means the same. Order 4 follows from the mask: acosh(286.3) / acosh(3) = 6.35 /
    // 1.763 = 3.6, rounded up.
    for (const char* field :
         {"\"family\": \"chebyshev\"", "\"type\": \"lowpass\"", "\"order\": 4", "\"pass_hz\"", "\"stop_hz\"",
          "\"ripple_db\"", "\"attenuation_db\"", "\"gain\"", "\"zeros\"", "\"poles\"", "\"sections\"", "\"kind\"",
          "\"wo_hz\"", "\"q\"", "\"zero_hz\"", "\"realization\"", "\"topology\"", "\"netlist\"", "\"components\"",
          "\"ideal\"", "\"value\"", "\"series\":\"E96\"", "\"check\"", "\"passband_deviation_db\"",
          "\"stopband_attenuation_db\"", "\"meets\"", "\"yield\"", "\"passed\"", "\"fraction\"",
          "\"low\"", "\"high\"", "\"seed\":1", "\"ranking\"", "\"worst_case_db\"", "\"topology\":\"sallen-key\"",
          "\"topology\":\"khn\""})
        EXPECT_NE(r.out.find(field), std::string::npos) << field;
}

TEST_F(DesignTool, AnEvenEllipticLadderIsTheModifiedFunction) {
    // --realize lc-ladder alone: the function is the ladder's form, so said,
    // with one pair of axis zeros at order 4; in best's ranking, whose other
    // topologies realize the function itself, the ladder's row says why not.
    const Outcome alone = run("koru-design", "lowpass --family elliptic --order 4 --pass 1k --realize lc-ladder "
                                             "--format json");
    ASSERT_EQ(alone.status, 0) << alone.err;
    const size_t zeros = alone.out.find("\"zeros\""), poles = alone.out.find("\"poles\"");
    ASSERT_LT(zeros, poles) << alone.out;
    // Cut at the poles, whose "re" fields would otherwise be counted as well.
    const std::string zeroList = alone.out.substr(zeros, poles - zeros);
    size_t count = 0;
    for (size_t at = zeroList.find("\"re\""); at != std::string::npos; at = zeroList.find("\"re\"", at + 1)) ++count;
    // Order 4 has two conjugate pairs of zeros; with the highest pair moved to infinity, one pair
    // is left, hence two entries.
    EXPECT_EQ(count, 2u) << zeroList;
    const Outcome text = run("koru-design", "lowpass --family elliptic --order 4 --pass 1k --realize lc-ladder");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("even order in the form an LC ladder of equal terminations realizes: the highest "
                            "transmission zero moved to infinity, the lowest reflection zero to DC"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("zero 0 +-j"), std::string::npos);
    // The first and last match coincide only if the text occurs once. The check before is needed,
    // as two failed searches would also compare equal.
    EXPECT_EQ(text.out.find("zero 0 +-j"), text.out.rfind("zero 0 +-j")) << text.out;  // one zero pair
    const Outcome best = run("koru-design", "lowpass --family elliptic --order 4 --pass 1k --realize best");
    ASSERT_EQ(best.status, 0) << best.err;
    EXPECT_NE(best.out.find("not applicable: lc-ladder realizes elliptic filters of even order in their modified form"),
              std::string::npos)
        << best.out;
}

TEST_F(DesignTool, TheDataFolderOpensInTheAnalyses) {
    const Outcome r = run("koru-design", "lowpass --family elliptic --pass 1k --stop 1.5k --ripple 0.5 --attenuation 50 "
                                     "--realize tow-thomas --dir filter --plot filter.svg");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"design.cir", "opamp.lib", "DATAFILE.DAT", "MATRIX.DAT"})
        EXPECT_TRUE(fs::exists(dir_ / "filter" / f)) << f;
    EXPECT_NE(readText(dir_ / "filter.svg").find("<svg"), std::string::npos);
    const koru::NetworkFunction nf = koru::readNetworkFunction(readText(dir_ / "filter" / "DATAFILE.DAT"), "DATAFILE.DAT");
    EXPECT_EQ(nf.poles.size(), 5u);  // order 5 for this mask
    EXPECT_GT(nf.elements.size(), 10u);
    const Outcome analyzed = run("koru-analyze", "sensitivity filter --points 5");
    EXPECT_EQ(analyzed.status, 0) << analyzed.err;
    // The netlist imports as koru-import imports it.
    const Outcome imported = run("koru-import", "--output out --dir filter filter/design.cir");
    EXPECT_EQ(imported.status, 0) << imported.err;
    // Without a realization: the function's DATAFILE.DAT alone.
    const Outcome none = run("koru-design", "highpass --family bessel --order 3 --pass 100 --dir bare");
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_TRUE(fs::exists(dir_ / "bare" / "DATAFILE.DAT"));
    EXPECT_FALSE(fs::exists(dir_ / "bare" / "MATRIX.DAT"));
    // A Bessel lowpass has no finite zeros; turned into a highpass of order 3 it gets three at the
    // origin.
    EXPECT_EQ(koru::readNetworkFunction(readText(dir_ / "bare" / "DATAFILE.DAT"), "DATAFILE.DAT").zeros.size(), 3u);
}

// The figures the README's section "Design a filter" quotes.
TEST_F(DesignTool, TheReadmeDesignGivesWhatTheReadmeSays) {
    if (koru::test::kUnderSanitizer) GTEST_SKIP() << "5000 Monte Carlo circuits: the normal build checks the figures";
    // The yields repeat only while the random draws do, so a change of seed or of drawing order
    // changes these figures. 586 of 1000 gives 55.5 to 61.6 % by Wilson's formula. The 58.6 % tops
    // the other rows although sallen-key has the better worst case, so the ranking here follows
    // yield.
    const Outcome r = run("koru-design", "lowpass --pass 1k --stop 3k --ripple 1 --attenuation 30 --realize best "
                                         "--tol 'R=1%,C=2%' --monte-carlo 1000 --dir work/lowpass");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* text : {"smallest order 4", "passband deviation    0.9579 dB", "stopband attenuation  32.29 dB",
                             "worst-case margin to the mask -0.9145 dB", "yield 586 of 1000 (58.6 %), 95 % interval 55.5 ... 61.6 %",
                             "khn         worst case", "tow-thomas  worst case -0.9552 dB, yield 57.5 %",
                             "sallen-key  worst case -0.4093 dB, yield 48.7 %", "mfb         worst case -0.6858 dB, yield 38.8 %",
                             "lc-ladder   worst case -0.61 dB, yield 0.0 %"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    // Neither level of work/lowpass exists beforehand, so the program has to create the parent
    // too.
    EXPECT_TRUE(fs::exists(dir_ / "work" / "lowpass" / "MATRIX.DAT"));
}

}  // namespace
