// Plot files by extension: the three formats are written whole, an unknown
// extension or a folder that does not exist is refused, and nothing is
// left behind on failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "plot/fixture_figures.h"
#include "plot/plot_file.h"
#include "plot/render.h"
#include "support/golden_image.h"

namespace koru::plot {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, which the signature checks need. A file that cannot be
// opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The process id in the name keeps test processes running at once apart. Two objects in one
// process would share the folder, and the first destroyed would remove it for both, so each test
// holds just one.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("koru_plot_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

TEST(PlotFile, FormatByExtension) {
    EXPECT_EQ(plotFormatOf("a.svg"), PlotFormat::svg);
    EXPECT_EQ(plotFormatOf("dir.x/A.PNG"), PlotFormat::png);
    EXPECT_EQ(plotFormatOf("b.Pdf"), PlotFormat::pdf);
    EXPECT_EQ(plotFormatOf("plot"), std::nullopt);
    // Only the last path component counts: the dot in the folder name gives no extension.
    EXPECT_EQ(plotFormatOf("dir.png/plot"), std::nullopt);
    EXPECT_EQ(plotFormatOf("plot.jpg"), std::nullopt);
}

TEST(PlotFile, WritesEachFormat) {
    TempDir dir;
    const Figure f = test::bodeFixture(true);
    struct Case {
        const char* name;
        std::string magic;
    } cases[] = {{"bode.svg", "<?xml"}, {"bode.png", "\x89PNG"}, {"bode.pdf", "%PDF"}};
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(writeFigure(f, (dir.path / c.name).string(), &error)) << error;
        const std::string bytes = readFile(dir.path / c.name);
        // Compares the leading bytes with the format's signature, so a file of the wrong kind
        // under the right name fails.
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
    }
    // The SVG is 1200 x 800 pixels; the PNG as well.
    const std::string svg = readFile(dir.path / "bode.svg");
    EXPECT_NE(svg.find("width=\"1200px\""), std::string::npos);
    EXPECT_NE(svg.find("height=\"800px\""), std::string::npos);
    const RgbImage png = test::readPngFile((dir.path / "bode.png").string());
    EXPECT_EQ(png.width, 1200);
    EXPECT_EQ(png.height, 800);
    // Nothing but the three files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 3);
}

// An SVG's texts are text elements holding the labels' strings (no glyph
// outlines), each where the picture has it.
TEST(PlotFile, SvgTextsAreTextElements) {
    TempDir dir;
    const Figure f = test::bodeFixture(true);
    const std::string path = (dir.path / "bode.svg").string();
    ASSERT_TRUE(writeFigure(f, path));
    const std::string svg = readFile(path);
    std::vector<TextItem> texts;
    renderFigure(f, 1200, 800, nullptr, &texts);
    ASSERT_GT(texts.size(), 20u);
    size_t elements = 0;
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) ++elements;
    EXPECT_EQ(elements, texts.size());
    for (const char* label : {"|H| (dB)", "phase (degrees)", "w (rad/s)", "0 dB", "LOOP 20/((s+1)(s/5+1)(s/20+1))"})
        EXPECT_NE(svg.find(std::string(">") + label + "</text>"), std::string::npos) << label;
    EXPECT_NE(svg.find("transform=\"rotate(-90 "), std::string::npos);  // the y axis labels
    EXPECT_EQ(svg.find("<symbol"), std::string::npos);                  // no glyph outlines
    EXPECT_EQ(svg.find("glyph"), std::string::npos);
}

TEST(PlotFile, FailuresNameTheFileAndLeaveNothing) {
    TempDir dir;
    const Figure f = test::poleZeroFixture();
    // The first three have a known extension but no folder; p.gif has a folder but an unknown
    // extension.
    for (const std::string name : {"missing/p.svg", "missing/p.pdf", "missing/p.png", "p.gif"}) {
        std::string error;
        EXPECT_FALSE(writeFigure(f, (dir.path / name).string(), &error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    // A folder named missing would count as an entry too, so writeFigure must not create it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 0);
}

}  // namespace
}  // namespace koru::plot
