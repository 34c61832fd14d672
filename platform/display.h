// The PC's display: the text screen of cells and the graphics screen of
// pixels, as plain state with the operations the programs use on them.
//
// Text side: 80 x 25 cells (80 x 30 in mode 11), each a code page 437 byte
// with foreground and background colour of the 16-colour palette; a cursor
// (position, visibility, shape); a text window of rows inside which printing
// scrolls; print zones of 14 columns. Positions are (row, column) from 1.
//
// Graphics side (modes 2, 3, 10, 11): a pixel buffer of colour numbers, a
// viewport with clipping (coordinates relative to its top-left corner), a
// world window (y up, or y down), lines with a 16-bit style mask, points,
// boxes, circles that are round on the monitor, block copy and inverted
// write-back, and text drawn into the pixels with the mode's bitmap font.
// In a graphics mode the cells are kept as well, as the "text layer" that
// the headless dump and the terminal show.
//
// Nothing here draws on a real device: the backends read this state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video_mode.h"

namespace koru {

struct Cell {
    uint8_t ch = ' ';
    uint8_t fg = 7;
    uint8_t bg = 8;
    bool operator==(const Cell&) const = default;
};

// A rectangle of pixels read from the screen (for copy and inverted write).
struct PixelBlock {
    int width_px = 0;
    int height_px = 0;
    std::vector<uint8_t> pixels;  // row by row
};

class Display {
public:
    Display();

    // ---- mode -------------------------------------------------------------
    // Selects a screen mode (0 = 80 x 25 text). Always clears the screen,
    // resets the text window, viewport and world window, homes the cursor.
    void setMode(int modeNumber);
    const VideoMode& mode() const { return *mode_; }
    bool graphics() const { return mode_->graphics; }
    int rows() const { return mode_->rows; }
    int columns() const { return mode_->columns; }

    // ---- text ---------------------------------------------------------------
    void setColor(int fg, int bg);
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    void locate(int row, int column);
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    void showCursor(bool visible);
    bool cursorVisible() const { return cursorVisible_; }
    // Cursor scan lines, for example 0..12 or 0..13 for a full block.
    void setCursorShape(int startLine, int stopLine);
    int cursorStart() const { return cursorStart_; }
    int cursorStop() const { return cursorStop_; }

    // Rows top .. bottom become the text window: printing scrolls inside it
    // and clear() clears only it. resetTextWindow() makes it the whole screen.
    void setTextWindow(int topRow, int bottomRow);
    void resetTextWindow();
    int windowTop() const { return windowTop_; }
    int windowBottom() const { return windowBottom_; }

    // Writes code page 437 bytes at the cursor in the current colours. A byte
    // 13 or 10 is a line end (the pair 13, 10 counts as one). Text that reaches the right edge wraps to the
    // next row; writing the very last cell of the window without a line end
    // does not scroll (the cursor stays on that row).
    void print(std::string_view cp437);
    // A line end: cursor to column 1 of the next row, scrolling the window
    // when it is on its bottom row.
    void newLine();
    // Moves to the start of the next 14-column print zone (1, 15, 29, ...),
    // to the next row when no zone is left on this one.
    void nextZone();
    // Clears the text window (text mode) or the whole screen (graphics mode)
    // in the current background colour and homes the cursor in the window.
    void clear();
    uint8_t charAt(int row, int column) const;
    Cell cellAt(int row, int column) const;
    // Which placement of the text cursor wrote a cell: a number that
    // changes with every locate, line end, window or clear and stays while
    // text goes on where the last text ended; 0 for a cell no text wrote.
    // Two texts side by side on a row are two labels when their numbers
    // differ.
    uint32_t placementAt(int row, int column) const;
    // The text of one row as code page 437 bytes.
    std::string rowText(int row) const;

    // ---- graphics -----------------------------------------------------------
    int width() const { return mode_->width_px; }
    int height() const { return mode_->height_px; }
    // Viewport in screen pixels (inclusive corners); drawing is clipped to it
    // and pixel coordinates are relative to its top-left corner.
    void setViewport(int x0_px, int y0_px, int x1_px, int y1_px);
    void resetViewport();
    // World window over the viewport. yUp: y0 is the bottom edge (the usual
    // mathematical orientation); otherwise y0 is the top edge.
    void setWindow(double x0, double y0, double x1, double y1, bool yUp = true);
    void resetWindow();  // back to viewport pixel coordinates
    bool hasWindow() const { return windowSet_; }
    int viewportX0() const { return viewX0_; }
    int viewportY0() const { return viewY0_; }
    int viewportX1() const { return viewX1_; }
    int viewportY1() const { return viewY1_; }
    // Screen pixel of a point in the current coordinates (world or viewport
    // pixels), rounded to the nearest pixel; not clipped.
    void toScreenPixel(double x, double y, int& x_px, int& y_px) const;
    // Clears the viewport to colour 0 (the graphics cursor goes to its centre).
    // Text cells it wipes out leave the text layer too (as with fillBox).
    void clearViewport();

    // Coordinates below are world coordinates when a window is set,
    // otherwise viewport pixels. color < 0 means the mode's default colour.
    void line(double x0, double y0, double x1, double y1, int color = -1, uint16_t style = 0xFFFF);
    // Line from the last point drawn (the graphics cursor) to (x, y).
    void lineTo(double x, double y, int color = -1, uint16_t style = 0xFFFF);
    void point(double x, double y, int color = -1);  // also moves the graphics cursor
    int pixel(double x, double y) const;             // colour at a point; -1 outside the viewport
    void box(double x0, double y0, double x1, double y1, int color = -1);
    // A filled box; a text cell it leaves in one colour is blanked in the
    // text layer, since its glyph is gone from the screen.
    void fillBox(double x0, double y0, double x1, double y1, int color = -1);
    // Circle round on the monitor; radius in x units of the window.
    void circle(double cx, double cy, double radius, int color = -1);
    // Blocks in screen pixels (inclusive corners). Pixels outside the screen
    // read as 0 and are not written, so a block always has the size asked
    // for and goes back to the place it came from. Inverting maps every
    // colour c to maxColor - c, so writing an inverted block twice restores
    // the screen.
    PixelBlock readBlock(int x0_px, int y0_px, int x1_px, int y1_px) const;
    void writeBlockInverted(int x0_px, int y0_px, const PixelBlock& block);

    // The pixel buffer, row by row, width() * height() colour numbers.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    uint8_t screenPixel(int x_px, int y_px) const;
    const std::vector<Cell>& cells() const { return cells_; }

    // Grows on every change, so that a backend can tell when to redraw.
    uint64_t version() const { return version_; }

private:
    void putCell(int row, int column, uint8_t ch);
    void scrollWindow();
    void drawGlyph(int row, int column, uint8_t ch);
    // Blanks the text-layer cells in a screen rectangle whose glyph a fill
    // has wiped out (every pixel of the cell now of one colour).
    void forgetHiddenText(int x0_px, int y0_px, int x1_px, int y1_px);
    void plot(int x_px, int y_px, int color);  // viewport-relative, clipped
    void lineStyled(double x0_px, double y0_px, double x1_px, double y1_px, int color, uint16_t style);
    void advanceAfterCell();
    void clearRows(int top, int bottom);
    void toPixels(double x, double y, double& px, double& py) const;
    int resolveColor(int color) const;
    void touch() { ++version_; }

    void newPlacement() { ++placement_; }

    const VideoMode* mode_;
    std::vector<Cell> cells_;
    std::vector<uint32_t> placements_;  // of each cell, as cells_
    uint32_t placement_ = 1;
    std::vector<uint8_t> pixels_;
    int fg_ = 7, bg_ = 8;
    int cursorRow_ = 1, cursorColumn_ = 1;
    // The last cell of the window (or of the bottom screen row) was written
    // without a line end: the cursor stays there and the next character
    // first moves to a new line.
    bool pendingWrap_ = false;
    bool cursorVisible_ = true;
    int cursorStart_ = 6, cursorStop_ = 7;
    int windowTop_ = 1, windowBottom_ = 25;
    int viewX0_ = 0, viewY0_ = 0, viewX1_ = 0, viewY1_ = 0;
    bool windowSet_ = false;
    bool windowYUp_ = true;
    double winX0_ = 0, winY0_ = 0, winX1_ = 1, winY1_ = 1;
    double lastX_ = 0, lastY_ = 0;  // graphics cursor, in the current coordinates
    uint64_t version_ = 0;
};

}  // namespace koru
