// The screen as a PNG of its true pixels (--screen-png): the text mode
// rendered from its cells with the 8 x 16 font and the 16-colour palette
// (640 x 400), a graphics mode pixel for pixel (colour 0 black, any other
// colour white).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/palette.h"

namespace koru {

// An RGB picture, row by row, 3 bytes a pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// The screen's pixels. Without the font, text cells show only their
// background; *fontProblem then says why ("" otherwise).
RgbImage renderScreen(const Display& display, std::string* fontProblem = nullptr);

// The PNG bytes of an image; false with a reason (an empty picture).
bool encodePng(const RgbImage& image, std::string& bytes, std::string* why = nullptr);

// The PNG bytes of a grey picture: one byte a pixel (0 black, 255 white),
// rows `stride` bytes apart; with `coverage` the bytes are how much of the
// pixel is inked (0 white, 255 black).
bool encodeGreyPng(int width, int height, const uint8_t* pixels, size_t stride, bool coverage, std::string& bytes,
                   std::string* why = nullptr);

// Writes an image as PNG, atomically (platform/atomic_file.h); false with a
// reason naming the file on failure.
bool writePng(const RgbImage& image, const std::string& path, std::string* error = nullptr);

// renderScreen + writePng; a missing font is reported in one stderr line.
bool writeScreenPng(const Display& display, const std::string& path, std::string* error = nullptr);

}  // namespace koru
