// The screen modes of the PC: the 80 x 25 text mode and the four graphics
// modes, as plain data. Every fact of a mode in the suite comes from this
// table: its sizes, whether a stored mode number is known, the factor of the
// text rows beside a graph, the scale factors that the video card choice
// stores, and the density of a printed screen dump. A new graphics mode is
// one more row here.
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

    // Text rows beside a graph are laid out for 25 rows and multiplied by
    // this (1.2 in the 30-row mode).
    float textRowFactor;
    // The factors from the 640 x 200 reference layout that choosing this
    // mode's video card stores in CARD____.DAT.
    float cardXScale;
    float cardYScale;
    // ESC * densities of the bit-image dump: of a whole graph screen
    // (tolscan's graph) and of a plot region (loopcheck's Nyquist plot).
    int screenDumpDensity;
    int regionDumpDensity;
};

// The mode table; unknown numbers give the text mode.
const VideoMode& videoMode(int number);

// The graphics mode a stored mode number (a single in CARD____.DAT) names:
// exactly 2, 3, 10 or 11; nullptr for any other value.
const VideoMode* findGraphicsMode(double number);

}  // namespace koru
