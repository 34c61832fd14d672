// The window's picture: sizes and shapes of the modes, the enlargement
// that never blends colours, and the text cursor.
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/palette.h"
#include "platform/png.h"
#include "platform/window_frame.h"

namespace koru {
namespace {

Rgb at(const RgbImage& img, int x, int y) {
    const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
}
bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(WindowFrame, EveryModeHasTheShapeOfTheMonitor) {
    struct Case {
        int mode, scale, width, height;
    };
    const Case cases[] = {
        {0, 1, 640, 400},   {0, 2, 1280, 800},  // square pixels: a plain enlargement
        {2, 1, 640, 480},   {2, 3, 1920, 1440},  // 640 x 200 shown 4:3
        {10, 1, 640, 480},  {10, 2, 1280, 960},  // 640 x 350 shown 4:3
        {3, 1, 720, 540},   {3, 2, 1440, 1080},  // Hercules 720 x 348 shown 4:3
        {11, 1, 640, 480},  {11, 2, 1280, 960},
    };
    for (const Case& c : cases) {
        PictureSize p = pictureSize(videoMode(c.mode), c.scale);
        EXPECT_EQ(p.width_px, c.width) << "mode " << c.mode << " scale " << c.scale;
        EXPECT_EQ(p.height_px, c.height) << "mode " << c.mode << " scale " << c.scale;
    }
}

TEST(WindowFrame, TheLargestScaleThatFitsIsTaken) {
    const VideoMode& text = videoMode(0);
    const VideoMode& cga = videoMode(2);
    EXPECT_EQ(fitScale(text, 1904, 1136), 2);  // 1920 x 1200 desktop less the frame
    EXPECT_EQ(fitScale(text, 1920, 1200), 3);
    EXPECT_EQ(fitScale(text, 1919, 1200), 2);  // one pixel too narrow for 3
    EXPECT_EQ(fitScale(cga, 1920, 1439), 2);   // one row too low for 3
    EXPECT_EQ(fitScale(cga, 1920, 1440), 3);
    EXPECT_EQ(fitScale(text, 300, 200), 1);    // even 1 does not fit: still 1
}

// Every source pixel becomes a block; no colour appears that the source
// does not have at that place.
TEST(WindowFrame, EnlargementRepeatsPixelsWithoutBlending) {
    RgbImage src;
    src.width = 3;
    src.height = 2;
    src.rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    RgbImage big = scalePicture(src, 6, 4);
    ASSERT_EQ(big.width, 6);
    ASSERT_EQ(big.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_TRUE(same(at(big, x, y), at(src, x / 2, y / 2))) << x << "," << y;
}

TEST(WindowFrame, RowsOfThe200LineModeAreRepeatedTwiceOrThriceInOrder) {
    RgbImage src;
    src.width = 1;
    src.height = 200;
    for (int y = 0; y < 200; ++y) src.rgb.insert(src.rgb.end(), {uint8_t(y), uint8_t(y), uint8_t(y)});
    RgbImage big = scalePicture(src, 2, 480);
    std::vector<int> repeats(200, 0);
    int last = -1;
    for (int y = 0; y < 480; ++y) {
        int v = at(big, 1, y).r;
        ASSERT_GE(v, last) << "rows out of order at " << y;
        last = v;
        ++repeats[size_t(v)];
    }
    for (int r = 0; r < 200; ++r) EXPECT_TRUE(repeats[size_t(r)] == 2 || repeats[size_t(r)] == 3) << "row " << r;
}

TEST(WindowFrame, CursorShapesCoverTheirScanLines) {
    auto covered = [](int start, int stop, int height) {
        std::string s;
        for (bool b : cursorRows(start, stop, height)) s += b ? '#' : '.';
        return s;
    };
    EXPECT_EQ(covered(6, 7, 16), "............####");  // the usual underline, 8-line scheme
    EXPECT_EQ(covered(6, 7, 8), "......##");
    EXPECT_EQ(covered(0, 13, 16), "################");  // full block, 14-line scheme
    EXPECT_EQ(covered(0, 13, 14), "##############");
    EXPECT_EQ(covered(0, 12, 16), "###############.");
    EXPECT_EQ(covered(7, 1, 8), "##.....#");  // a start after the stop wraps round
}

TEST(WindowFrame, TheCursorIsDrawnInItsCellsForegroundOnlyWhenShownInTextMode) {
    Display d;
    d.setColor(14, 1);
    d.locate(3, 5);
    d.print("A");
    d.locate(3, 5);
    d.setCursorShape(0, 13);
    d.showCursor(true);
    RgbImage plain = renderScreen(d);
    RgbImage withCursor = plain;
    drawTextCursor(withCursor, d);
    int changedOutside = 0, blockInside = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            bool inCell = x >= 4 * 8 && x < 5 * 8 && y >= 2 * 16 && y < 3 * 16;
            if (inCell) blockInside += same(at(withCursor, x, y), paletteColor(14));
            else changedOutside += !same(at(withCursor, x, y), at(plain, x, y));
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(blockInside, 8 * 16);

    RgbImage hidden = plain;
    d.showCursor(false);
    drawTextCursor(hidden, d);
    EXPECT_EQ(hidden.rgb, plain.rgb);

    d.setMode(2);
    d.showCursor(true);
    RgbImage graphics = renderScreen(d);
    RgbImage graphicsCursor = graphics;
    drawTextCursor(graphicsCursor, d);
    EXPECT_EQ(graphicsCursor.rgb, graphics.rgb);
}

}  // namespace
}  // namespace koru
