// The screen's true pixels, as --screen-png, the window and the web page
// show them: the text mode rendered from its cells with the 8 x 16 font and
// the 16-colour palette (640 x 400), a graphics mode pixel for pixel
// (colour 0 black, any other colour white).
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

}  // namespace koru
