// The 16 colours of the PC's text palette (the CGA colours; colour 6 is
// brown, colour 8 dark grey), as the PNG, terminal and window show them.
#pragma once

#include <array>
#include <cstdint>

namespace koru {

struct Rgb {
    uint8_t r, g, b;
};

inline constexpr std::array<Rgb, 16> kPcPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

// Colour of a text cell's colour number: 16 .. 31 are the blinking forms of
// 0 .. 15 and are shown steady.
inline Rgb paletteColor(int color) { return kPcPalette[size_t(color) & 15]; }

}  // namespace koru
