/*
 * Checks the picture encoders by a round trip: random pictures are turned into sixel and kitty
 * sequences, decoded again by the test decoders and compared with the pixels cut from the
 * original. The search for the changed area is checked on two altered pixels. The last test covers
 * the choice of a graphics kind from the terminal's reply, from a name and from environment
 * variables. Those variables come through a lookup function, so the real environment has no
 * influence.
 */
#include "platform/terminal_image.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/terminal_graphics.h"
#include "terminal_image_decoders.h"

namespace koru {
namespace {

// A picture of random pixels in a few PC colours.
RgbImage randomPicture(int width, int height, unsigned seed) {
    // The standard fixes this generator's sequence, so a seed gives the same picture everywhere
    // and a failure can be repeated.
    std::mt19937 rng(seed);
    const uint8_t colours[4][3] = {{0, 0, 0}, {255, 255, 255}, {170, 0, 170}, {85, 255, 85}};
    RgbImage p{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    for (size_t i = 0; i < p.rgb.size(); i += 3) {
        const auto& c = colours[rng() % 4];
        p.rgb[i] = c[0], p.rgb[i + 1] = c[1], p.rgb[i + 2] = c[2];
    }
    return p;
}

// The expected result for a partial encoding: the rows of r joined without gaps. The rectangle
// must lie inside the picture.
RgbImage cut(const RgbImage& p, const PixelRect& r) {
    RgbImage out{r.width, r.height, {}};
    for (int y = 0; y < r.height; ++y) {
        const uint8_t* row = &p.rgb[(size_t(r.y + y) * size_t(p.width) + size_t(r.x)) * 3];
        out.rgb.insert(out.rgb.end(), row, row + size_t(r.width) * 3);
    }
    return out;
}

TEST(TerminalImage, SixelAndKittyGiveBackEveryPixel) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        // The heights run from 26 to 38 in steps of 3 and none is a multiple of six, so the last
        // sixel band is always a partial one.
        const RgbImage p = randomPicture(37 + int(seed), 23 + int(seed) * 3, seed);
        // The second rectangle starts away from the corner, which would show up an encoder that
        // ignores the offset.
        for (PixelRect r : {PixelRect{0, 0, p.width, p.height}, PixelRect{5, 7, 20, 13}}) {
            const RgbImage want = cut(p, r);
            const RgbImage sixel = test::decodeSixel(encodeSixel(p, r));
            ASSERT_EQ(sixel.width, r.width);
            ASSERT_EQ(sixel.height, r.height);
            for (size_t i = 0; i < want.rgb.size(); ++i)
                ASSERT_NEAR(int(sixel.rgb[i]), int(want.rgb[i]), 2) << "seed " << seed << " byte " << i;
            const RgbImage kitty = test::decodeKitty(encodeKitty(p, r, 7));
            ASSERT_EQ(kitty.width, r.width);
            EXPECT_EQ(kitty.rgb, want.rgb) << "seed " << seed;
        }
    }
    // Large pictures take several kitty chunks.
    const RgbImage big = randomPicture(640, 400, 9);
    // Four random colours carry two bits a pixel, so 256000 pixels cannot be packed much below
    // 64000 bytes.
    const std::string k = encodeKitty(big, {0, 0, 640, 400}, 1);
    EXPECT_GT(k.find("m=1;"), 0u);
    EXPECT_EQ(test::decodeKitty(k).rgb, big.rgb);
}

TEST(TerminalImage, ChangedRectHoldsEveryChangedPixel) {
    RgbImage a = randomPicture(50, 40, 3), b = a;
    EXPECT_TRUE(changedRect(a, b).empty());
    // Changes the pixel at x 30, y 10, and below it only the last byte of the one at x 4, y 25.
    // The area is then 30 - 4 + 1 = 27 wide and 25 - 10 + 1 = 16 high.
    b.rgb[(size_t(10) * 50 + 30) * 3] ^= 0xFF;
    b.rgb[(size_t(25) * 50 + 4) * 3 + 2] ^= 0xFF;
    EXPECT_EQ(changedRect(a, b), (PixelRect{4, 10, 27, 16}));
}

// The reply ending in c completes an answer, and a 4 among its numbers means sixel; the 4 inside
// 64 does not count. Bytes around the replies, such as typed keys, must come back in rest.
TEST(TerminalGraphics, AnswersAndNames) {
    struct Case {
        const char* bytes;
        bool complete, kitty, sixel;
        const char* rest;
    } cases[] = {
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", true, true, true, ""},
        {"\x1b[?63;1;4c", true, false, true, ""},
        {"\x1b[?1;2c", true, false, false, ""},
        {"x\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?1;2cy", true, false, false, "xy"},
        {"\x1b_Gi=31;OK\x07\x1b[?64c", true, true, false, ""},
        {"a\x1b[?1;", false, false, false, "a"},
        {"", false, false, false, ""},
    };
    for (const Case& c : cases) {
        const GraphicsAnswer a = readGraphicsAnswer(c.bytes);
        EXPECT_EQ(a.complete, c.complete) << c.bytes;
        EXPECT_EQ(a.kitty, c.kitty) << c.bytes;
        EXPECT_EQ(a.sixel, c.sixel) << c.bytes;
        EXPECT_EQ(a.rest, c.rest) << c.bytes;
    }
    bool valid = false;
    EXPECT_EQ(terminalGraphicsNamed("sixel", &valid), TerminalGraphics::Sixel);
    // A valid name without a value: "auto" leaves the choice open, while "ascii" below is refused.
    EXPECT_FALSE(terminalGraphicsNamed("auto", &valid).has_value());
    EXPECT_TRUE(valid);
    terminalGraphicsNamed("ascii", &valid);
    EXPECT_FALSE(valid);
    auto env = [](std::initializer_list<std::pair<const char*, const char*>> vars) {
        return [vars](const char* name) -> const char* {
            for (auto [k, v] : vars)
                if (std::string(k) == name) return v;
            return nullptr;
        };
    };
    EXPECT_EQ(graphicsFromEnvironment(env({{"TERM", "xterm-kitty"}})), TerminalGraphics::Kitty);
    EXPECT_EQ(graphicsFromEnvironment(env({{"TERM", "foot"}})), TerminalGraphics::Sixel);
    // TERM names no picture terminal here, so TERM_PROGRAM has to decide.
    EXPECT_EQ(graphicsFromEnvironment(env({{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}})),
              TerminalGraphics::Kitty);
    EXPECT_EQ(graphicsFromEnvironment(env({{"TERM", "screen"}})), TerminalGraphics::Braille);
}

}  // namespace
}  // namespace koru
