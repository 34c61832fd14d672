// The screen PNG read back with libpng, and the code page 437 tables.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/font.h"
#include "platform/png.h"
#include "support/golden_image.h"

namespace koru {
namespace {


// Checks the picture file by a round trip: draw on a Display, write it as PNG, read it back and
// compare single pixels, which at() fetches from rows of three bytes per pixel; x and y must lie
// inside the image. Checks that depend on glyphs are skipped without the console font. The last
// test covers the tables between code page 437, Unicode and UTF-8, in both directions.
Rgb at(const RgbImage& img, int x, int y) {
    const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
}

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(ScreenPng, TextModeIsRenderedFromTheCellsWithThePalette) {
    Display d;
    d.setColor(7, 8);
    d.clear();
    d.setColor(0, 7);
    d.locate(25, 1);
    d.print("\xDB ");  // full block: every pixel in the foreground colour
    std::string path = std::filesystem::temp_directory_path() / ("koru_png_" + std::to_string(getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(writeScreenPng(d, path, &error)) << error;
    RgbImage img = test::readPngFile(path);
    // Removed before the checks, so that a failing one leaves no file behind.
    std::remove(path.c_str());
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 400);
    EXPECT_TRUE(same(at(img, 300, 100), Rgb{85, 85, 85}));  // colour 8, dark grey
    if (!systemFont(16)) GTEST_SKIP() << "console font not installed";
    // Row 25 starts at pixel row 24 * 16 = 384, so 392 is mid-cell; x 3 lies in the block's cell,
    // 0 to 7, and x 12 in the blank's, 8 to 15.
    EXPECT_TRUE(same(at(img, 3, 24 * 16 + 8), Rgb{0, 0, 0}));  // the block, colour 0
    EXPECT_TRUE(same(at(img, 12, 24 * 16 + 8), Rgb{170, 170, 170}));  // a blank's background 7
}

TEST(ScreenPng, GraphicsModesArePixelForPixel) {
    Display d;
    d.setMode(3);
    d.line(0, 0, 719, 347, 1);
    std::string path = std::filesystem::temp_directory_path() / ("koru_png3_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(writeScreenPng(d, path));
    RgbImage img = test::readPngFile(path);
    std::remove(path.c_str());
    ASSERT_EQ(img.width, 720);
    ASSERT_EQ(img.height, 348);
    EXPECT_TRUE(same(at(img, 719, 347), Rgb{255, 255, 255}));
    EXPECT_TRUE(same(at(img, 719, 0), Rgb{0, 0, 0}));
}

TEST(ScreenPng, HerculesCellsHaveABlankNinthColumn) {
    if (!systemFont(14)) GTEST_SKIP() << "console font not installed";
    Display d;
    d.setMode(3);
    d.locate(1, 1);
    d.print("\xDB\xDB");
    // Cells are 9 pixels wide: the first block fills x 0 to 7, x 8 stays dark, and x 9 begins the
    // second block.
    EXPECT_EQ(d.screenPixel(7, 5), 1);
    EXPECT_EQ(d.screenPixel(8, 5), 0);
    EXPECT_EQ(d.screenPixel(9, 5), 1);
}

TEST(Cp437, BytesShowAsTheirUnicodeCharacters) {
    struct Case {
        uint8_t byte;
        char32_t u;
    } cases[] = {{0, 0x20},     {'A', 'A'},     {24, 0x2191}, {25, 0x2193}, {26, 0x2192}, {27, 0x2190},
                 {179, 0x2502}, {191, 0x2510}, {192, 0x2514}, {196, 0x2500}, {217, 0x2518}, {218, 0x250C},
                 {248, 0x00B0}, {127, 0x2302}, {227, 0x03C0}, {255, 0x00A0}};
    for (auto c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.byte), c.u) << int(c.byte);
        // Byte 0 shows as a blank, and U+0020 leads back to byte 32, so the return trip cannot
        // hold for 0.
        if (c.byte != 0) {
            EXPECT_EQ(unicodeToCp437(c.u), c.byte) << int(c.byte);
        }
    }
    EXPECT_EQ(cp437ToUtf8("\xDA\xC4\xBF 1\xF8"), "\u250C\u2500\u2510 1\u00B0");
    // U+4E2D has no byte in the code page: its three UTF-8 bytes yield a single question mark.
    EXPECT_EQ(utf8ToCp437("\u250C\u2500 \u00B0x\u4E2D"), "\xDA\xC4 \xF8x?");
    EXPECT_EQ(utf8ToCp437("a\xC3"), "a?");  // cut short
    // Every byte but 0 comes back from its code point.
    for (int b = 1; b < 256; ++b) EXPECT_EQ(unicodeToCp437(cp437ToUnicode(uint8_t(b))), uint8_t(b)) << b;
}

}  // namespace
}  // namespace koru
