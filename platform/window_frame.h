// The picture the window backend shows: the screen's true pixels (the same
// rendering as --screen-png, platform/png.h), the blinking text cursor laid
// over them, enlarged to the window.
//
// Enlargement: every column is repeated `scale` times (an integer, the
// largest that fits). Rows are repeated so that the picture has the shape
// the monitor gave the mode: its height is the pixel height times scale
// divided by the mode's pixel aspect, so 640 x 200 and 640 x 350 become
// 4:3 pictures (640 x 480 at scale 1) and 720 x 348 too (720 x 540). Where
// that is not a whole multiple, a row is repeated either n or n + 1 times
// (nearest neighbour), so no colour is ever blended. Square-pixel modes (the
// text mode's 640 x 400, mode 11's 640 x 480) are plain integer enlargements.
//
// Pure functions on plain values: the window backend and its tests share them.
#pragma once

#include "platform/display.h"
#include "platform/png.h"
#include "platform/video_mode.h"

namespace koru {

struct PictureSize {
    int width_px = 0;
    int height_px = 0;
};

// The size of the mode's picture at an integer scale (>= 1).
PictureSize pictureSize(const VideoMode& mode, int scale);

// The largest scale whose picture fits in an area of the given size; 1 when
// not even scale 1 fits.
int fitScale(const VideoMode& mode, int areaWidth_px, int areaHeight_px);

// Nearest-neighbour enlargement to width x height: the destination pixel
// (x, y) shows the source pixel (x * w / width, y * h / height).
RgbImage scalePicture(const RgbImage& source, int width_px, int height_px);

// The text cursor's part of a character cell: true for the cell rows it
// covers. The shape is in the scan lines of Display::setCursorShape: lines
// up to 7 count in an 8-line cell, up to 13 in a 14-line cell, otherwise in
// the cell's own height; a start after the stop wraps round (the PC shows
// the bottom and top parts).
std::vector<bool> cursorRows(int startLine, int stopLine, int cellHeight_px);

// The text cursor is on and off for this long each.
inline constexpr int kBlinkHalfPeriodMs = 267;

// True when the display shows a text cursor (the text mode, cursor on).
inline bool textCursorShown(const Display& display) { return !display.graphics() && display.cursorVisible(); }

// Draws the text cursor into a picture made by renderScreen(): in the text
// mode, when it is visible, the rows cursorRows() gives across the glyph
// width of the cursor's cell, in the cell's foreground colour. No cursor is
// drawn in a graphics mode, as on the PC.
void drawTextCursor(RgbImage& picture, const Display& display);

}  // namespace koru
