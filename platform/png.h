// PNG files: the screen as a PNG of its true pixels (--screen-png; the
// picture of platform/screen_picture.h) and the grey pictures of the
// printouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_picture.h"

namespace koru {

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
