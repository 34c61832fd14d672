// The plot options of koru-analyze seen in the SVG it writes, whose texts
// are text elements: tick labels stand at their ticks, so the axis can be
// read back from them. --lin, --xlim, --ylim, --zoom, --overlay, the
// start at w = 0 and the merged legend entry of equal curves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "analyze_support.h"
#include "common/number_scan.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// A text element and its position. In SVG y grows downwards, so a larger y is lower in the
// picture.
struct SvgText {
    std::string text;
    double x = 0, y = 0;
    bool vertical = false;
};

// The leading blank keeps a search for x from matching the end of a longer name such as dx. The +
// 3 steps over the blank, the equals sign and the opening quote. A missing attribute gives an
// empty string.
std::string attribute(const std::string& element, const std::string& name) {
    const size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    const size_t from = at + name.size() + 3;
    return element.substr(from, element.find('"', from) - from);
}

std::vector<SvgText> svgTexts(const std::string& svg) {
    std::vector<SvgText> v;
    // The blank after the tag name keeps longer names such as textPath out.
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const size_t close = svg.find('>', at), end = svg.find("</text>", at);
        const std::string element = svg.substr(at, close - at);
        SvgText t;
        t.text = svg.substr(close + 1, end - close - 1);
        // Each text needs its own x and y: stod throws on the empty string that a missing
        // attribute gives.
        t.x = std::stod(attribute(element, "x"));
        t.y = std::stod(attribute(element, "y"));
        // Any transform counts as vertical, which keeps rotated axis titles out of the search for
        // tick labels.
        t.vertical = !attribute(element, "transform").empty();
        v.push_back(t);
    }
    return v;
}

// A tick label's value: a number with or without a metric prefix (100k).
std::optional<double> tickValue(const std::string& label) {
    // "100k" gives 100 * 1e3. The micro sign is two bytes in UTF-8, so prefixes are strings
    // compared by their size, not single characters.
    static const std::pair<std::string, double> prefixes[] = {
        {"k", 1e3}, {"M", 1e6}, {"G", 1e9}, {"m", 1e-3}, {"\xC2\xB5", 1e-6}, {"n", 1e-9}};
    // A suffix counts only if the rest is a number. "gain" ends in n, but "gai" is no number, so
    // the loop goes on and the whole label is tried last.
    for (const auto& [symbol, factor] : prefixes)
        if (label.size() > symbol.size() && label.compare(label.size() - symbol.size(), symbol.size(), symbol) == 0)
            if (const auto v = parseNumber(label.substr(0, label.size() - symbol.size()))) return *v * factor;
    return parseNumber(label);
}

// Compares the whole text, so "L2" is not found in "L2 = L4". The test of merged legend entries
// relies on this.
bool has(const std::vector<SvgText>& texts, const std::string& text) {
    return std::any_of(texts.begin(), texts.end(), [&](const SvgText& t) { return t.text == text; });
}

// The labels of the lowest row of numbers (the bottom x axis): value -> x.
std::map<double, double> bottomAxis(const std::vector<SvgText>& texts) {
    // The lowest row has the largest y. Labels within half a unit of it are taken as the same row.
    double lowest = 0;
    for (const SvgText& t : texts)
        if (!t.vertical && tickValue(t.text)) lowest = std::max(lowest, t.y);
    // The map is sorted by value, so begin() is the smallest tick and rbegin() the largest, in
    // whatever order the SVG holds them.
    std::map<double, double> axis;
    for (const SvgText& t : texts)
        if (!t.vertical && std::fabs(t.y - lowest) < 0.5)
            if (const auto v = tickValue(t.text)) axis[*v] = t.x;
    return axis;
}

// The labels of one panel's y axis (right-aligned numbers left of it):
// those at the smallest x, between y0 and y1.
std::vector<double> leftAxis(const std::vector<SvgText>& texts, double y0, double y1) {
    // Texts left of 120 units are taken as labels of a y axis, and the range of y picks the panel.
    // The values come in the order of the SVG, so callers use min_element and max_element.
    std::vector<double> v;
    for (const SvgText& t : texts)
        if (!t.vertical && t.x < 120 && t.y >= y0 && t.y <= y1)
            if (const auto n = tickValue(t.text)) v.push_back(*n);
    return v;
}

struct Folder {
    // The name depends on the process only, so just one Folder may be alive at a time: the
    // destructor of one would delete the files of another.
    Folder() : path(fs::temp_directory_path() / ("koru_plot_" + std::to_string(::getpid()))) {
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path path;
};

// A second-order resonance at w = 1 with damping 0.25. Its peak is about 2.07, or 6.3 dB.
const char* const kResonance = "1/(s^2+0.5*s+1)";

TEST(PlotOptions, LinearSweepHasALinearAxis) {
    Folder f;
    // The sweep starts at 0, which only linear spacing can include. The table goes to a file with
    // -o.
    const AnalyzeRun run = runAnalyzeProgram({"response", "--tf", kResonance, "--lin", "--from", "0", "--to", "3",
                                              "--points", "61", "--plot", f.file("lin.svg"), "-o", f.file("r.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<double, double> axis = bottomAxis(svgTexts(f.read("lin.svg")));
    ASSERT_GE(axis.size(), 5u);
    EXPECT_EQ(axis.begin()->first, 0);
    EXPECT_EQ(axis.rbegin()->first, 3);
    // Equal steps of value at equal steps of x.
    const double step = std::next(axis.begin())->first - axis.begin()->first;
    const double dx = std::next(axis.begin())->second - axis.begin()->second;
    for (auto it = std::next(axis.begin()); it != axis.end(); ++it) {
        EXPECT_NEAR(it->first - std::prev(it)->first, step, 1e-12);
        EXPECT_NEAR(it->second - std::prev(it)->second, dx, 0.02);
    }
    // The same sweep spaced logarithmically has decades.
    ASSERT_EQ(runAnalyzeProgram({"response", "--tf", kResonance, "--from", "0.1", "--to", "10", "--plot",
                                 f.file("log.svg"), "-o", f.file("r.csv")})
                  .status,
              0);
    const std::map<double, double> log = bottomAxis(svgTexts(f.read("log.svg")));
    EXPECT_TRUE(log.count(0.1) && log.count(1) && log.count(10));
    // On a logarithmic axis each decade has the same length, so 0.1 to 1 is as wide as 1 to 10.
    EXPECT_NEAR(log.at(1) - log.at(0.1), log.at(10) - log.at(1), 0.02);
}

TEST(PlotOptions, LimitsAreApplied) {
    Folder f;
    // The sweep reaches far beyond --xlim, so the limits and not the data must set the axis. The
    // two --ylim go to the panels in order: the first to the magnitude, the second to the phase.
    ASSERT_EQ(runAnalyzeProgram({"response", "--tf", kResonance, "--from", "0.01", "--to", "100", "--plot",
                                 f.file("b.svg"), "--xlim", "0.5,2", "--ylim", "-3,8", "--ylim", "-120,0", "-o",
                                 f.file("r.csv")})
                  .status,
              0);
    const std::vector<SvgText> texts = svgTexts(f.read("b.svg"));
    const std::map<double, double> x = bottomAxis(texts);
    ASSERT_FALSE(x.empty());
    // Only tick labels can be read back, so the check is that none lies outside the limits, not
    // that the axis ends exactly there.
    EXPECT_GE(x.begin()->first, 0.5);
    EXPECT_LE(x.rbegin()->first, 2);
    // Panels: magnitude above the middle of the picture, phase below.
    double bottom = 0;  // the row of the x axis' labels
    for (const SvgText& t : texts)
        if (parseNumber(t.text)) bottom = std::max(bottom, t.y);
    // The first x labels may also lie left of 120 units. Ending the phase panel just above their
    // row keeps frequencies from being read as degrees.
    const std::vector<double> mag = leftAxis(texts, 0, 400), phase = leftAxis(texts, 400, bottom - 1);
    ASSERT_GE(mag.size(), 3u);
    ASSERT_GE(phase.size(), 3u);
    EXPECT_GE(*std::min_element(mag.begin(), mag.end()), -3);
    EXPECT_LE(*std::max_element(mag.begin(), mag.end()), 8);
    EXPECT_GE(*std::min_element(phase.begin(), phase.end()), -120);
    EXPECT_LE(*std::max_element(phase.begin(), phase.end()), 0);

    // The complex plane: the range shown holds the limits (one unit as
    // long on both axes may widen one of them).
    ASSERT_EQ(runAnalyzeProgram({"margins", "--tf", "2/(s*(s+1)*(s+2))", "--plot", f.file("n.svg"), "--xlim", "-3,1",
                                 "-o", f.file("m.csv")})
                  .status,
              0);
    const std::map<double, double> re = bottomAxis(svgTexts(f.read("n.svg")));
    ASSERT_FALSE(re.empty());
    // The limits are -3 and 1, and half a unit is left because the outermost tick may fall short
    // of the edge. The bound of -4 below limits how far the equal scales may widen the view.
    EXPECT_LE(re.begin()->first, -2.5);
    EXPECT_GE(re.rbegin()->first, 0.5);
    EXPECT_GE(re.begin()->first, -4);
}

// A type-1 loop with |L| of 680 at its first point: the view is around -1
// unless --zoom all; the curve's reach is stated.
TEST(PlotOptions, NyquistZoom) {
    Folder f;
    // Near s = 0 this loop is about 680/s - 748, so the curve runs off to a real part near -748.
    // At that scale the point -1 could not be told from the origin.
    const std::string loop = "680/(s*(s+1)*(s/10+1))";
    ASSERT_EQ(runAnalyzeProgram({"margins", "--tf", loop, "--plot", f.file("z.svg"), "-o", f.file("m.csv")}).status, 0);
    const std::vector<SvgText> zoomed = svgTexts(f.read("z.svg"));
    const std::map<double, double> re = bottomAxis(zoomed);
    ASSERT_FALSE(re.empty());
    EXPECT_LT(re.begin()->first, -1);
    EXPECT_GT(re.rbegin()->first, -1);
    EXPECT_LE(re.rbegin()->first - re.begin()->first, 20);  // the unit circle is a tenth or more
    EXPECT_TRUE(has(zoomed, "-1"));
    EXPECT_TRUE(std::any_of(zoomed.begin(), zoomed.end(), [](const SvgText& t) {
        return t.text.find("the view around the critical point -1") != std::string::npos;
    }));
    // The pole at s = 0 makes the curve infinite at w = 0, so it is closed by an arc that has to
    // be named in the plot.
    EXPECT_TRUE(has(zoomed, "arc at infinity (w = 0- ... 0+)"));
    ASSERT_EQ(runAnalyzeProgram({"margins", "--tf", loop, "--plot", f.file("a.svg"), "--zoom", "all", "-o",
                                 f.file("m.csv")})
                  .status,
              0);
    const std::map<double, double> all = bottomAxis(svgTexts(f.read("a.svg")));
    EXPECT_GT(all.rbegin()->first - all.begin()->first, 1000);
    // A loop without integrators starts at w = 0, at P(0).
    ASSERT_EQ(runAnalyzeProgram({"margins", "--tf", "20/((s+1)*(s/5+1)*(s/20+1))", "--plot", f.file("p.svg"), "-o",
                                 f.file("m.csv")})
                  .status,
              0);
    EXPECT_TRUE(has(svgTexts(f.read("p.svg")), "w = 0"));
}

TEST(PlotOptions, PoleZeroMapOfTheDominantRoots) {
    Folder f;
    // The poles are -0.5 +- 0.87j and -1000, the zero is -0.1. A view that holds the far pole
    // would squeeze the other roots into one spot.
    const std::string fn = "(s+0.1)/((s^2+s+1)*(s/1000+1))";
    ASSERT_EQ(runAnalyzeProgram({"roots", "--tf", fn, "--plot", f.file("d.svg"), "-o", f.file("r.csv")}).status, 0);
    const std::vector<SvgText> texts = svgTexts(f.read("d.svg"));
    // A root outside the view is named by a text. With --zoom all the axis reaches it, so the same
    // text must be gone below.
    EXPECT_TRUE(has(texts, "pole -1000"));
    const std::map<double, double> re = bottomAxis(texts);
    EXPECT_LE(re.rbegin()->first - re.begin()->first, 10);
    ASSERT_EQ(runAnalyzeProgram({"roots", "--tf", fn, "--plot", f.file("w.svg"), "--zoom", "all", "-o", f.file("r.csv")})
                  .status,
              0);
    EXPECT_FALSE(has(svgTexts(f.read("w.svg")), "pole -1000"));
    EXPECT_LE(bottomAxis(svgTexts(f.read("w.svg"))).begin()->first, -1000);
}

TEST(PlotOptions, OverlaysAreSeriesOfTheirOwn) {
    Folder f;
    // The program writes the overlays itself, so their columns are those it can read back. The
    // file names without .csv become the legend entries checked below.
    for (const auto& [name, fn] : {std::pair{"wider", "1.1/(s^2+0.7*s+1)"}, std::pair{"measured", "0.9/(s^2+0.4*s+1)"}})
        ASSERT_EQ(runAnalyzeProgram({"response", "--tf", fn, "--from", "0.1", "--to", "10", "-o", f.file(std::string(name) + ".csv")})
                      .status,
                  0);
    const AnalyzeRun run = runAnalyzeProgram({"response", "--tf", kResonance, "--from", "0.1", "--to", "10", "--plot",
                                              f.file("o.svg"), "--overlay", f.file("wider.csv"), "--overlay",
                                              f.file("measured.csv"), "-o", f.file("r.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<SvgText> texts = svgTexts(f.read("o.svg"));
    EXPECT_TRUE(has(texts, "wider"));
    EXPECT_TRUE(has(texts, "measured"));
    // The response's own curve is labelled with the text of its function.
    EXPECT_TRUE(has(texts, kResonance));
    // A path per curve and panel: the response and two overlays, twice.
    const std::string svg = f.read("o.svg");
    // Only shows that some line is dashed. Which curve it belongs to is not checked.
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);

    // The sensitivity of a symmetric ladder: L2 and L4 have one curve and one
    // entry; a sensitivity CSV overlays the plot.
    std::ofstream(f.path / "ladder.cir") << "Symmetric fifth-order ladder\nV1 in 0 AC 1\nRS in n1 1\nC1 n1 0 0.618\n"
                                            "L2 n1 n2 1.618\nC3 n2 0 2\nL4 n2 n3 1.618\nC5 n3 0 0.618\nRL n3 0 1\n.end\n";
    // The ladder is the same seen from either end: 1 ohm, 0.618, 1.618, 2, 1.618, 0.618, 1 ohm.
    // Mirrored elements therefore have equal sensitivities at every frequency.
    const std::string ladder = f.file("ladder.cir");
    // This run makes the CSV that the next one overlays.
    ASSERT_EQ(runAnalyzeProgram({"sensitivity", ladder, "--node", "n3", "--from", "0.1", "--to", "10", "--points", "31",
                                 "-o", f.file("sens.csv")})
                  .status,
              0);
    const AnalyzeRun sens = runAnalyzeProgram({"sensitivity", ladder, "--node", "n3", "--from", "0.1", "--to", "10",
                                               "--plot", f.file("s.svg"), "--overlay", f.file("sens.csv"), "-o",
                                               f.file("s2.csv")});
    ASSERT_EQ(sens.status, 0) << sens.err;
    const std::vector<SvgText> st = svgTexts(f.read("s.svg"));
    // Either order of the merged names is accepted, but an entry for L2 alone would mean that the
    // equal curves were drawn apart.
    EXPECT_TRUE(has(st, "L2 = L4") || has(st, "L4 = L2"));
    EXPECT_FALSE(has(st, "L2"));
    // A sensitivity file brings one curve per element, so its entries join the file's name and the
    // element's.
    EXPECT_TRUE(has(st, "sens: C3"));
}

TEST(PlotOptions, RefusalsSayWhatIsWrong) {
    Folder f;
    // This file has a db column, so only its unit can be the reason for refusal. The next has the
    // right unit but neither db nor magnitude.
    std::ofstream(f.path / "hz.csv") << "w (Hz),db (dB)\r\n1,0\r\n";
    std::ofstream(f.path / "nodb.csv") << "w (rad/s),x\r\n1,0\r\n";
    const std::string plot = f.file("x.svg");
    // Status 2 stands for a command line that cannot be accepted, status 1 for an overlay file
    // that is missing or unsuitable. The last case names the overlay as the output too, and this
    // is refused before the file's missing column matters.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"response", "--tf", kResonance, "--plot", plot, "--xlim", "2,1"}, 2, "--xlim needs LOW below HIGH"},
        {{"response", "--tf", kResonance, "--plot", plot, "--xlim", "1"}, 2, "--xlim is LOW,HIGH"},
        {{"response", "--tf", kResonance, "--plot", plot, "--xlim", "-1,2"}, 2, "logarithmic"},
        {{"roots", "--tf", kResonance, "--plot", plot, "--ylim", "0,1", "--ylim", "0,1"}, 2, "the plot has 1 panel"},
        {{"margins", "--tf", kResonance, "--plot", plot, "--zoom", "dominant"}, 2, "--zoom dominant: the margins plot zooms with critical or all"},
        {{"roots", "--tf", kResonance, "--plot", plot, "--zoom", "critical"}, 2, "--zoom critical: the roots plot zooms with dominant or all"},
        {{"margins", "--tf", kResonance, "--plot", plot, "--zoom", "near"}, 2, "--zoom is critical, dominant or all"},
        {{"roots", "--tf", kResonance, "--plot", plot, "--overlay", f.file("hz.csv")}, 2, "--overlay: the roots command takes no such option"},
        {{"response", "--tf", kResonance, "--plot", plot, "--overlay", f.file("none.csv")}, 1, "none.csv"},
        {{"response", "--tf", kResonance, "--plot", plot, "--overlay", f.file("hz.csv")}, 1, "hz.csv: its frequencies are in Hz"},
        {{"response", "--tf", kResonance, "--plot", plot, "--overlay", f.file("nodb.csv")}, 1, "no column db or magnitude"},
        {{"response", "--tf", kResonance, "--plot", plot, "--overlay", f.file("nodb.csv"), "-o", f.file("nodb.csv")}, 2,
         "nodb.csv"},
    };
    for (const Case& c : cases) {
        const AnalyzeRun run = runAnalyzeProgram(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
        // The message only has to occur somewhere in the error output, so text around it may
        // change freely.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // All the cases share this plot path, so one check at the end shows that no refused run left a
    // picture behind.
    EXPECT_FALSE(fs::exists(plot));
}

}  // namespace
}  // namespace koru::test
