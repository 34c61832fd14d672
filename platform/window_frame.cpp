/*
 * Works out how large a video mode's picture should be, resamples an image to a given size and
 * paints the text cursor into a picture. fitScale() tries scales through pictureSize(), whose
 * result suits scalePicture(). drawTextCursor() places pixels by the mode's own cell sizes, so it
 * must run before the enlargement. Nothing is kept between calls.
 */
#include "platform/window_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/palette.h"

namespace koru {

// Scales below 1 count as 1, and a pixel aspect that is not positive counts as square, which keeps
// the division defined.
PictureSize pictureSize(const VideoMode& mode, int scale) {
    scale = std::max(scale, 1);
    PictureSize p;
    p.width_px = mode.width_px * scale;
    double aspect = mode.pixelAspect > 0 ? mode.pixelAspect : 1.0;
    p.height_px = int(std::lround(double(mode.height_px) * scale / aspect));
    return p;
}

int fitScale(const VideoMode& mode, int areaWidth_px, int areaHeight_px) {
    int scale = 1;
    // Neither side shrinks as s grows, so the first size that is too large ends the search: 640 x
    // 400 square pixels in an area of 1920 x 1000 fit at 2 (1280 x 800) but not at 3 (1920 x
    // 1200).
    for (int s = 2; s <= 64; ++s) {
        PictureSize p = pictureSize(mode, s);
        if (p.width_px > areaWidth_px || p.height_px > areaHeight_px) break;
        scale = s;
    }
    return scale;
}

RgbImage scalePicture(const RgbImage& source, int width_px, int height_px) {
    RgbImage out;
    out.width = std::max(width_px, 0);
    out.height = std::max(height_px, 0);
    out.rgb.assign(size_t(out.width) * size_t(out.height) * 3, 0);
    if (source.width <= 0 || source.height <= 0 || out.width == 0 || out.height == 0) return out;
    std::vector<int> column(size_t(out.width));
    // The source column of each x is worked out once for all rows; the 64-bit product cannot
    // overflow as an int could.
    for (int x = 0; x < out.width; ++x) column[size_t(x)] = int(int64_t(x) * source.width / out.width);
    for (int y = 0; y < out.height; ++y) {
        // With 200 rows enlarged to 480, rows 0 to 2 show source row 0, rows 3 and 4 row 1, rows 5
        // to 7 row 2.
        int sy = int(int64_t(y) * source.height / out.height);
        const uint8_t* from = &source.rgb[size_t(sy) * size_t(source.width) * 3];
        uint8_t* to = &out.rgb[size_t(y) * size_t(out.width) * 3];
        // A row equal to the one above (the same source row) is copied whole.
        if (y > 0 && int(int64_t(y - 1) * source.height / out.height) == sy) {
            std::copy(to - size_t(out.width) * 3, to, to);
            continue;
        }
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = from + size_t(column[size_t(x)]) * 3;
            to[0] = p[0];
            to[1] = p[1];
            to[2] = p[2];
            to += 3;
        }
    }
    return out;
}

std::vector<bool> cursorRows(int startLine, int stopLine, int cellHeight_px) {
    std::vector<bool> rows(size_t(std::max(cellHeight_px, 0)), false);
    if (cellHeight_px <= 0 || startLine < 0 || stopLine < 0) return rows;
    int lines = std::max(startLine, stopLine) <= 7 ? 8 : std::max(startLine, stopLine) <= 13 ? 14 : cellHeight_px;
    for (int y = 0; y < cellHeight_px; ++y) {
        // Start 6 and stop 7 in a 16-pixel cell: lines is 8, so pixel rows 12 to 15 are covered.
        int line = y * lines / cellHeight_px;
        rows[size_t(y)] = startLine <= stopLine ? (line >= startLine && line <= stopLine)
                                                : (line >= startLine || line <= stopLine);
    }
    return rows;
}

void drawTextCursor(RgbImage& picture, const Display& display) {
    if (display.graphics() || !display.cursorVisible()) return;
    const VideoMode& m = display.mode();
    // Cursor positions count from 1; clamping keeps cellAt() within the screen.
    int row = std::clamp(display.cursorRow(), 1, display.rows());
    int column = std::clamp(display.cursorColumn(), 1, display.columns());
    Rgb colour = paletteColor(display.cellAt(row, column).fg);
    std::vector<bool> on = cursorRows(display.cursorStart(), display.cursorStop(), m.cell_h_px);
    for (int y = 0; y < m.cell_h_px; ++y) {
        if (!on[size_t(y)]) continue;
        int py = (row - 1) * m.cell_h_px + y;
        if (py < 0 || py >= picture.height) continue;
        for (int x = 0; x < m.glyph_w_px; ++x) {
            int px = (column - 1) * m.cell_w_px + x;
            if (px < 0 || px >= picture.width) continue;
            uint8_t* p = &picture.rgb[(size_t(py) * size_t(picture.width) + size_t(px)) * 3];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
}

}  // namespace koru
