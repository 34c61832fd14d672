// The fonts built into the program are the console fonts of the package, as
// the PSF reader reads them, and every height a mode uses has one.
#include "platform/font.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/video_mode.h"

namespace koru {
namespace {

TEST(BuiltInFont, EveryModeHasItsFontWithText) {
    for (int mode : {0, 2, 3, 10, 11}) {
        const int height = videoMode(mode).cell_h_px;
        const Font* font = systemFont(height);
        ASSERT_NE(font, nullptr) << mode;
        EXPECT_EQ(font->height(), height);
        EXPECT_EQ(systemFontProblem(height), "");
        int lit = 0;
        for (int y = 0; y < height; ++y) lit += font->row('A', y) != 0;
        EXPECT_GT(lit, height / 3) << "A of " << height << " rows";
        for (int y = 0; y < height; ++y) EXPECT_EQ(font->row(' ', y), 0);
    }
    EXPECT_EQ(systemFont(9), nullptr);
    EXPECT_NE(systemFontProblem(9), "");
}

// Where the package is installed on the machine running the tests, the
// tables equal what the reader gets from its files.
TEST(BuiltInFont, SameGlyphsAsTheFontFiles) {
    const std::filesystem::path folder = "/usr/share/consolefonts";
    if (!std::filesystem::exists(folder / "Uni2-VGA16.psf.gz")) GTEST_SKIP() << "console fonts not installed";
    for (int height : {8, 14, 16}) {
        const std::string h = std::to_string(height);
        const auto read = Font::load(std::vector<std::filesystem::path>{
            folder / ("Uni2-VGA" + h + ".psf.gz"), folder / ("FullGreek-VGA" + h + ".psf.gz"),
            folder / ("Lat15-VGA" + h + ".psf.gz"), folder / ("Uni2-Fixed" + h + ".psf.gz")});
        ASSERT_TRUE(read.has_value());
        const Font* built = systemFont(height);
        for (int glyph = 0; glyph < 256; ++glyph)
            for (int y = 0; y < height; ++y)
                ASSERT_EQ(built->row(uint8_t(glyph), y), read->row(uint8_t(glyph), y)) << glyph << " row " << y;
    }
}

}  // namespace
}  // namespace koru
