// The screen modes of the PC: the 80 x 25 text mode and the four graphics
// modes, as plain data. Every size in the suite comes from this table.
#pragma once

#include <cstdint>

namespace koru {

struct VideoMode {
    int number;      // 0 = text, 2, 3, 10, 11 = graphics
    int width_px;    // pixel size of the screen (text mode: as rendered to PNG)
    int height_px;
    int columns;     // text cells
    int rows;
    int cell_w_px;   // character cell in pixels
    int cell_h_px;
    int defaultColor;  // foreground colour of lines and text when none is given
    bool graphics;
    // Width / height of one pixel as the monitor shows it (1 = square).
    double pixelAspect;
    // Highest colour number a pixel can hold (1 in the two-colour modes);
    // inverting a pixel maps c to maxColor - c.
    int maxColor;
    // Width in pixels of the glyph inside a cell (the Hercules cell is a
    // glyph of 8 columns plus a blank ninth).
    int glyph_w_px;
};

// The mode table; unknown numbers give the text mode.
const VideoMode& videoMode(int number);

}  // namespace koru
