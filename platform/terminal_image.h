// Pictures sent to a terminal as real pixels: the sixel and the kitty
// graphics protocols. The input is an RGB picture (platform/png.h) and a
// rectangle of it; the output is the escape sequence that draws that
// rectangle with its top-left corner at the terminal's cursor.
//
// Sixel: the colours of the rectangle become colour registers (the PC's
// pictures have at most 16), every pixel is painted in its own colour
// (background select 1: nothing is left to the terminal's background),
// bands of six rows, runs of four or more equal columns shortened with "!n".
// Kitty: 24-bit RGB, compressed with zlib, base64 in chunks of 4096 bytes;
// the image does not move the cursor (C=1) and asks for no answer (q=2).
#pragma once

#include <cstdint>
#include <string>

#include "platform/png.h"

namespace koru {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

std::string encodeSixel(const RgbImage& picture, const PixelRect& rect);

// `id` names the image (1 ... 4294967295) so that it can be deleted later.
std::string encodeKitty(const RgbImage& picture, const PixelRect& rect, uint32_t id);

// Deletes every image the kitty protocol placed (a full redraw or the text
// mode starts afresh).
std::string kittyDeleteAll();

// The smallest rectangle that holds every pixel where the two pictures (of
// the same size) differ; empty when they are equal.
PixelRect changedRect(const RgbImage& before, const RgbImage& after);

}  // namespace koru
