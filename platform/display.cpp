/*
 * Keeps a text grid and, in graphics modes, a pixel buffer in step, for backends that read the
 * state. Text flows from print() through putCell() and advanceAfterCell(), with newLine() and
 * scrollWindow() moving the rows; in graphics modes each written cell is also drawn into the
 * pixels. Drawing calls map their coordinates with toPixels(), round them with roundPx() and clip
 * against the viewport before storing a colour number. The sizes of both buffers come from mode_,
 * so setMode() has to rebuild them together. Public operations that alter what is shown end up in
 * touch(), which raises version_, while the private plot() and putCell() leave that to their
 * callers.
 */
#include "platform/display.h"

#include <algorithm>
#include <cmath>

#include "platform/font.h"

namespace koru {

namespace {

// Nearest integer of a pixel coordinate, kept within a range that the
// integer arithmetic below cannot overflow.
int roundPx(double v) {
    if (!(v == v)) return -1000000;  // NaN: far outside every screen
    v = std::clamp(v, -1.0e6, 1.0e6);
    // floor() rather than a plain cast keeps rounding even across zero: -0.7 gives floor(-0.2) =
    // -1, where truncation would give 0 and pull an outside point onto the first column.
    return int(std::floor(v + 0.5));
}

}  // namespace

// mode_ has no default value and is a plain pointer, so the object videoMode() refers to must
// outlive this display.
Display::Display() : mode_(&videoMode(0)) { setMode(0); }

// ---- mode -------------------------------------------------------------------

void Display::setMode(int modeNumber) {
    // mode_ must change first, because rows(), columns(), width() and height() below all read it.
    // The colours, the cursor shape and the cursor's visibility carry over from the previous mode.
    mode_ = &videoMode(modeNumber);
    cells_.assign(size_t(rows()) * size_t(columns()), Cell{' ', uint8_t(fg_), uint8_t(bg_)});
    placements_.assign(cells_.size(), 0);
    newPlacement();
    if (graphics())
        pixels_.assign(size_t(width()) * size_t(height()), 0);
    else
        pixels_.clear();
    // A text mode leaves pixels_ empty, which is why code that indexes it must check graphics()
    // first.
    windowTop_ = 1;
    windowBottom_ = rows();
    cursorRow_ = cursorColumn_ = 1;
    pendingWrap_ = false;
    resetViewport();
    // Comes after resetViewport() because it puts the graphics cursor at the centre of the
    // viewport: a 640-pixel width gives (639 - 0) / 2 = 319.5.
    resetWindow();
    touch();
}

// ---- text -------------------------------------------------------------------

void Display::setColor(int fg, int bg) {
    // Out-of-range colours are clamped, not refused. Cells already written keep their own colours,
    // so nothing visible changes here and version_ stays as it is.
    fg_ = std::clamp(fg, 0, 31);
    bg_ = std::clamp(bg, 0, 15);
}

void Display::locate(int row, int column) {
    // The limits are those of the screen, not of the text window, so the cursor can be placed
    // outside the window; newLine() has a case for that.
    cursorRow_ = std::clamp(row, 1, rows());
    cursorColumn_ = std::clamp(column, 1, columns());
    // A wrap still pending from the old position would make the next character start a new line
    // instead of landing at the place just chosen.
    pendingWrap_ = false;
    newPlacement();
    touch();
}

void Display::showCursor(bool visible) {
    // The comparison has to come before the store; repeating the current state then causes no
    // redraw.
    if (cursorVisible_ != visible) touch();
    cursorVisible_ = visible;
}

void Display::setCursorShape(int startLine, int stopLine) {
    cursorStart_ = startLine;
    cursorStop_ = stopLine;
    touch();
}

void Display::setTextWindow(int topRow, int bottomRow) {
    // Both ends are clamped and then ordered, so windowTop_ <= windowBottom_ holds for
    // scrollWindow() and clear(). For example, (20, 5) becomes rows 5 to 20.
    topRow = std::clamp(topRow, 1, rows());
    bottomRow = std::clamp(bottomRow, 1, rows());
    if (topRow > bottomRow) std::swap(topRow, bottomRow);
    windowTop_ = topRow;
    windowBottom_ = bottomRow;
    cursorRow_ = windowTop_;
    cursorColumn_ = 1;
    pendingWrap_ = false;
    newPlacement();
    touch();
}

void Display::resetTextWindow() { setTextWindow(1, rows()); }

void Display::putCell(int row, int column, uint8_t ch) {
    // Row and column count from 1 and are not checked here; print() passes the cursor, which is
    // kept on the screen. With 80 columns, row 2, column 1 is index 80.
    const size_t i = size_t(row - 1) * size_t(columns()) + size_t(column - 1);
    cells_[i] = Cell{ch, uint8_t(fg_), uint8_t(bg_)};
    placements_[i] = placement_;
    if (graphics()) drawGlyph(row, column, ch);
}

void Display::advanceAfterCell() {
    if (cursorColumn_ < columns()) {
        ++cursorColumn_;
    } else if (cursorRow_ == windowBottom_ || cursorRow_ == rows()) {
        // The last cell of the window: no scroll until more text comes.
        pendingWrap_ = true;
    } else {
        // An ordinary wrap does not call newPlacement(), so text running on to the next row keeps
        // its placement number, unlike text after newLine().
        ++cursorRow_;
        cursorColumn_ = 1;
    }
}

void Display::print(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t ch = uint8_t(text[i]);
        if (ch == 13 || ch == 10) {
            newLine();
            // Only the order 13, 10 is merged into one line end; 10 followed by 13 makes two.
            if (ch == 13 && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        // The wrap put off by advanceAfterCell() happens now that another character needs room. A
        // line end arriving instead goes straight to newLine(), which clears the flag, so the full
        // row is left once and not twice.
        if (pendingWrap_) newLine();
        putCell(cursorRow_, cursorColumn_, ch);
        advanceAfterCell();
    }
    touch();
}

void Display::newLine() {
    pendingWrap_ = false;
    cursorColumn_ = 1;
    newPlacement();
    if (cursorRow_ == windowBottom_) {
        scrollWindow();
    } else if (cursorRow_ < rows()) {
        // Also serves a cursor outside the window: above it, the cursor walks down into it; below
        // it, the cursor goes on down without scrolling until the last screen row.
        ++cursorRow_;
    } else {
        // Below the window on the last screen row: the window scrolls and
        // the cursor comes back to its bottom row.
        scrollWindow();
        cursorRow_ = windowBottom_;
    }
    touch();
}

void Display::nextZone() {
    // With a wrap pending the cursor still stands on the last column although that cell is used,
    // so the column after it is taken instead.
    int column = pendingWrap_ ? columns() + 1 : cursorColumn_;
    // Column 10 gives (9 / 14 + 1) * 14 + 1 = 15, and column 15, already a zone start, goes on to
    // 29. On 80 columns, column 71 gives 85, which is past the edge and becomes a new line.
    int next = ((column - 1) / 14 + 1) * 14 + 1;
    if (next > columns()) {
        newLine();
        return;
    }
    // Blanks up to the zone, as printing does, so that old text there goes.
    print(std::string(size_t(next - column), ' '));
}

// Both rows are inclusive and count from 1. Cells take the current colours, whereas the pixels go
// to colour 0 whatever the background is.
void Display::clearRows(int top, int bottom) {
    for (int r = top; r <= bottom; ++r)
        for (int c = 1; c <= columns(); ++c) {
            const size_t i = size_t(r - 1) * size_t(columns()) + size_t(c - 1);
            cells_[i] = Cell{' ', uint8_t(fg_), uint8_t(bg_)};
            placements_[i] = 0;
        }
    if (graphics()) {
        int y0 = (top - 1) * mode_->cell_h_px;
        // The end is exclusive and limited to the screen height, in case the last text row reaches
        // below the pixel buffer.
        int y1 = std::min(bottom * mode_->cell_h_px, height());
        if (y0 < y1)
            std::fill(pixels_.begin() + long(y0) * width(), pixels_.begin() + long(y1) * width(), 0);
    }
}

void Display::scrollWindow() {
    int cols = columns();
    auto rowStart = [&](int r) { return cells_.begin() + long(r - 1) * cols; };
    if (windowBottom_ > windowTop_) {
        // Moves the rows up by one: with a window of rows 5 to 10, rows 6 to 10 land on 5 to 9.
        // The target starts before the source, so a forward std::copy is correct despite the
        // overlap. A window of one row skips this and is just cleared below.
        std::copy(rowStart(windowTop_ + 1), rowStart(windowBottom_ + 1), rowStart(windowTop_));
        const auto placementRow = [&](int r) { return placements_.begin() + long(r - 1) * cols; };
        // The placement numbers must travel with their cells, or placementAt() would describe the
        // wrong text after a scroll.
        std::copy(placementRow(windowTop_ + 1), placementRow(windowBottom_ + 1), placementRow(windowTop_));
    }
    if (graphics()) {
        int ch = mode_->cell_h_px;
        int y0 = (windowTop_ - 1) * ch;
        int y1 = std::min(windowBottom_ * ch, height());  // end, exclusive
        if (y1 - y0 > ch)
            std::copy(pixels_.begin() + long(y0 + ch) * width(), pixels_.begin() + long(y1) * width(),
                      pixels_.begin() + long(y0) * width());
    }
    clearRows(windowBottom_, windowBottom_);
    touch();
}

void Display::clear() {
    if (graphics()) {
        clearRows(1, rows());
        // clearRows() reaches only the pixel lines that belong to text rows; this also covers any
        // lines left over below the last one.
        std::fill(pixels_.begin(), pixels_.end(), 0);
    } else {
        clearRows(windowTop_, windowBottom_);
    }
    cursorRow_ = windowTop_;
    cursorColumn_ = 1;
    pendingWrap_ = false;
    newPlacement();
    touch();
}

Cell Display::cellAt(int row, int column) const {
    // A position off the screen reads as a default blank cell, so charAt() and rowText() can rely
    // on this check.
    if (row < 1 || row > rows() || column < 1 || column > columns()) return Cell{};
    return cells_[size_t(row - 1) * size_t(columns()) + size_t(column - 1)];
}

uint8_t Display::charAt(int row, int column) const { return cellAt(row, column).ch; }

uint32_t Display::placementAt(int row, int column) const {
    if (row < 1 || row > rows() || column < 1 || column > columns()) return 0;
    return placements_[size_t(row - 1) * size_t(columns()) + size_t(column - 1)];
}

std::string Display::rowText(int row) const {
    std::string s;
    // A row off the screen gives an empty string; a valid one gives exactly columns() bytes,
    // trailing blanks included.
    if (row < 1 || row > rows()) return s;
    s.reserve(size_t(columns()));
    for (int c = 1; c <= columns(); ++c) s.push_back(char(charAt(row, c)));
    return s;
}

void Display::drawGlyph(int row, int column, uint8_t ch) {
    const int cw = mode_->cell_w_px, chh = mode_->cell_h_px;
    const int x0 = (column - 1) * cw, y0 = (row - 1) * chh;
    const Font* font = systemFont(chh);
    // Glyphs are drawn in the mode's default colour; fg_ and bg_ are recorded in the cell but do
    // not affect the pixels.
    const uint8_t on = uint8_t(resolveColor(-1));
    for (int y = 0; y < chh && y0 + y < height(); ++y) {
        // Without a font of this height the cell is drawn blank. Pixels outside the glyph's
        // strokes are set to 0, so a character replaces whatever graphics lay under its cell.
        uint8_t bits = font ? font->row(ch, y) : 0;
        uint8_t* p = &pixels_[size_t(y0 + y) * size_t(width()) + size_t(x0)];
        for (int x = 0; x < cw && x0 + x < width(); ++x)
            p[x] = (x < mode_->glyph_w_px && (bits & (0x80 >> x))) ? on : 0;
    }
}

void Display::forgetHiddenText(int x0_px, int y0_px, int x1_px, int y1_px) {
    // A filled area that leaves a text cell of one colour has wiped the
    // glyph off the screen: the text layer forgets it too, so that the
    // dump and the terminal do not show text the PC no longer shows.
    if (!graphics()) return;
    const int cw = mode_->cell_w_px, chh = mode_->cell_h_px;
    x0_px = std::max(x0_px, 0);
    y0_px = std::max(y0_px, 0);
    x1_px = std::min(x1_px, width() - 1);
    y1_px = std::min(y1_px, height() - 1);
    if (x0_px > x1_px || y0_px > y1_px) return;
    // Converts inclusive pixel edges to 1-based cells: with cells 8 pixels wide, pixels 4 to 20
    // touch columns 4 / 8 + 1 = 1 to 20 / 8 + 1 = 3. Cells touched only in part are included, and
    // each is then examined over its whole area.
    for (int r = y0_px / chh + 1; r <= std::min(y1_px / chh + 1, rows()); ++r)
        for (int c = x0_px / cw + 1; c <= std::min(x1_px / cw + 1, columns()); ++c) {
            Cell& cell = cells_[size_t(r - 1) * size_t(columns()) + size_t(c - 1)];
            if (cell.ch == ' ') continue;
            const int cx = (c - 1) * cw, cy = (r - 1) * chh;
            // The test distinguishes only zero from non-zero pixels, not one colour number from
            // another.
            const bool first = pixels_[size_t(cy) * size_t(width()) + size_t(cx)] != 0;
            bool uniform = true;
            for (int y = cy; uniform && y < std::min(cy + chh, height()); ++y)
                for (int x = cx; x < std::min(cx + cw, width()); ++x)
                    if ((pixels_[size_t(y) * size_t(width()) + size_t(x)] != 0) != first) {
                        // The break leaves only the inner loop; the flag in the outer condition
                        // ends the scan of the cell.
                        uniform = false;
                        break;
                    }
            if (uniform) {
                cell.ch = ' ';
                placements_[size_t(r - 1) * size_t(columns()) + size_t(c - 1)] = 0;
            }
        }
}

// ---- graphics ---------------------------------------------------------------

void Display::setViewport(int x0, int y0, int x1, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // The world window is left alone: toPixels() reads the viewport at each call, so an existing
    // window stretches over the new one.
    viewX0_ = std::clamp(x0, 0, width() - 1);
    viewX1_ = std::clamp(x1, 0, width() - 1);
    viewY0_ = std::clamp(y0, 0, height() - 1);
    viewY1_ = std::clamp(y1, 0, height() - 1);
}

void Display::resetViewport() {
    viewX0_ = viewY0_ = 0;
    viewX1_ = width() - 1;
    viewY1_ = height() - 1;
}

void Display::setWindow(double x0, double y0, double x1, double y1, bool yUp) {
    // An empty span would make toPixels() and circle() divide by zero.
    if (x0 == x1 || y0 == y1) return;  // no area: keep the current mapping
    if (x0 > x1) std::swap(x0, x1);
    // After ordering, winY0_ is always the smaller value, so the direction of y rests on
    // windowYUp_ alone.
    if (y0 > y1) std::swap(y0, y1);
    winX0_ = x0;
    winY0_ = y0;
    winX1_ = x1;
    winY1_ = y1;
    windowYUp_ = yUp;
    windowSet_ = true;
}

void Display::resetWindow() {
    windowSet_ = false;
    windowYUp_ = true;
    winX0_ = winY0_ = 0;
    winX1_ = winY1_ = 1;
    lastX_ = (viewX1_ - viewX0_) / 2.0;
    lastY_ = (viewY1_ - viewY0_) / 2.0;
}

void Display::toPixels(double x, double y, double& px, double& py) const {
    if (!windowSet_) {
        px = x;
        py = y;
        return;
    }
    // The spans are distances between the first and last pixel, not pixel counts, so the far
    // window edge falls exactly on the last pixel. With a window of 0 to 10 both ways over 640 x
    // 200 pixels and y up, (5, 0) maps to (319.5, 199), the middle of the bottom line.
    const double spanX = viewX1_ - viewX0_, spanY = viewY1_ - viewY0_;
    px = (x - winX0_) / (winX1_ - winX0_) * spanX;
    if (windowYUp_)
        py = (winY1_ - y) / (winY1_ - winY0_) * spanY;
    else
        py = (y - winY0_) / (winY1_ - winY0_) * spanY;
}

void Display::toScreenPixel(double x, double y, int& x_px, int& y_px) const {
    double px, py;
    toPixels(x, y, px, py);
    // The viewport offset is added after rounding; roundPx() bounds its result, so the sum cannot
    // overflow.
    x_px = roundPx(px) + viewX0_;
    y_px = roundPx(py) + viewY0_;
}

int Display::resolveColor(int color) const {
    if (color < 0) return mode_->defaultColor;
    if (color == 0) return 0;
    // Too large a number is limited, not wrapped: with a maximum of 3, colour 7 becomes 3.
    return std::min(color, mode_->maxColor);
}

void Display::plot(int x, int y, int color) {
    if (!graphics()) return;
    // Coordinates are relative to the viewport, and this test is what keeps drawing inside it. The
    // colour is stored as given, so callers pass it through resolveColor() first.
    if (x < 0 || y < 0 || x > viewX1_ - viewX0_ || y > viewY1_ - viewY0_) return;
    pixels_[size_t(y + viewY0_) * size_t(width()) + size_t(x + viewX0_)] = uint8_t(color);
}

void Display::lineStyled(double fx0, double fy0, double fx1, double fy1, int color, uint16_t style) {
    // Clip the line in floating point to the viewport with a margin, so that
    // far-away end points cost nothing; the style keeps the phase it would
    // have had from the original start point.
    if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1)) return;
    const double xmin = -2, ymin = -2;
    const double xmax = viewX1_ - viewX0_ + 2, ymax = viewY1_ - viewY0_ + 2;
    const double dx = fx1 - fx0, dy = fy1 - fy0;
    double t0 = 0, t1 = 1;
    // Liang-Barsky clipping: t0 and t1 bound the visible part of the line as fractions of its
    // length. A negative p means the line enters across this edge and may raise t0; a positive p
    // means it leaves and may lower t1. With p == 0 it runs parallel to the edge and passes only
    // if it is on the inner side.
    auto clipEdge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
        return true;
    };
    if (!(clipEdge(-dx, fx0 - xmin) && clipEdge(dx, xmax - fx0) && clipEdge(-dy, fy0 - ymin) &&
          clipEdge(dy, ymax - fy0)))
        return;
    int phase = 0;
    int x0, y0, x1, y1;
    if (t0 == 0 && t1 == 1) {
        x0 = roundPx(fx0);
        y0 = roundPx(fy0);
        x1 = roundPx(fx1);
        y1 = roundPx(fy1);
    } else {
        x0 = roundPx(fx0 + t0 * dx);
        y0 = roundPx(fy0 + t0 * dy);
        x1 = roundPx(fx0 + t1 * dx);
        y1 = roundPx(fy0 + t1 * dy);
        // Steps along the major axis skipped before the clipped start.
        double skipped = std::max(std::fabs(x0 - std::floor(fx0 + 0.5)), std::fabs(y0 - std::floor(fy0 + 0.5)));
        // A line from (-100, 0) to (100, 0) is cut at x = -2, so 98 steps are skipped and the mask
        // resumes at 98 mod 16 = 2. fmod() runs before the cast because the skipped distance can
        // be too large for an int.
        phase = int(std::fmod(skipped, 16.0));
    }
    // Bresenham from (x0, y0) to (x1, y1), both ends drawn; mask bit 15 is
    // the first pixel and the mask repeats every 16 pixels.
    int ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = ax - ay;
    int x = x0, y = y0;
    for (;;) {
        if (style & (0x8000 >> (phase & 15))) plot(x, y, color);
        ++phase;
        if (x == x1 && y == y1) break;
        // Both tests must use the same e2, taken before err changes, so that one pass can step
        // diagonally. From (0, 0) to (4, 2) this visits (0,0), (1,0), (2,1), (3,1), (4,2).
        int e2 = 2 * err;
        if (e2 > -ay) {
            err -= ay;
            x += sx;
        }
        if (e2 < ax) {
            err += ax;
            y += sy;
        }
    }
}

void Display::line(double x0, double y0, double x1, double y1, int color, uint16_t style) {
    double px0, py0, px1, py1;
    toPixels(x0, y0, px0, py0);
    toPixels(x1, y1, px1, py1);
    lineStyled(px0, py0, px1, py1, resolveColor(color), style);
    // The end point is kept as the caller gave it, not in pixels, because lineTo() sends it
    // through toPixels() again.
    lastX_ = x1;
    lastY_ = y1;
    touch();
}

void Display::lineTo(double x, double y, int color, uint16_t style) { line(lastX_, lastY_, x, y, color, style); }

void Display::point(double x, double y, int color) {
    double px, py;
    toPixels(x, y, px, py);
    plot(roundPx(px), roundPx(py), resolveColor(color));
    lastX_ = x;
    lastY_ = y;
    touch();
}

int Display::pixel(double x, double y) const {
    // A text mode has no pixels to read and gives the same -1 as a point outside the viewport.
    if (!graphics()) return -1;
    double px, py;
    toPixels(x, y, px, py);
    int ix = roundPx(px), iy = roundPx(py);
    if (ix < 0 || iy < 0 || ix > viewX1_ - viewX0_ || iy > viewY1_ - viewY0_) return -1;
    return pixels_[size_t(iy + viewY0_) * size_t(width()) + size_t(ix + viewX0_)];
}

void Display::box(double x0, double y0, double x1, double y1, int color) {
    double px0, py0, px1, py1;
    toPixels(x0, y0, px0, py0);
    toPixels(x1, y1, px1, py1);
    int c = resolveColor(color);
    // Corners are rounded once, up front, so that neighbouring edges meet in the same pixel.
    double ix0 = roundPx(px0), iy0 = roundPx(py0), ix1 = roundPx(px1), iy1 = roundPx(py1);
    lineStyled(ix0, iy0, ix1, iy0, c, 0xFFFF);
    lineStyled(ix1, iy0, ix1, iy1, c, 0xFFFF);
    lineStyled(ix1, iy1, ix0, iy1, c, 0xFFFF);
    lineStyled(ix0, iy1, ix0, iy0, c, 0xFFFF);
    lastX_ = x1;
    lastY_ = y1;
    touch();
}

void Display::fillBox(double x0, double y0, double x1, double y1, int color) {
    double px0, py0, px1, py1;
    toPixels(x0, y0, px0, py0);
    toPixels(x1, y1, px1, py1);
    int c = resolveColor(color);
    int ix0 = roundPx(px0), iy0 = roundPx(py0), ix1 = roundPx(px1), iy1 = roundPx(py1);
    if (ix0 > ix1) std::swap(ix0, ix1);
    if (iy0 > iy1) std::swap(iy0, iy1);
    // Clipping before the loops bounds the work by the viewport size, however large the box is.
    ix0 = std::max(ix0, 0);
    iy0 = std::max(iy0, 0);
    ix1 = std::min(ix1, viewX1_ - viewX0_);
    iy1 = std::min(iy1, viewY1_ - viewY0_);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) plot(x, y, c);
    // forgetHiddenText() expects screen pixels, hence the offsets. A box entirely outside the
    // viewport leaves the edges in reverse order here, and the call returns at once.
    forgetHiddenText(ix0 + viewX0_, iy0 + viewY0_, ix1 + viewX0_, iy1 + viewY0_);
    lastX_ = x1;
    lastY_ = y1;
    touch();
}

void Display::clearViewport() {
    if (graphics())
        for (int y = viewY0_; y <= viewY1_; ++y)
            std::fill_n(pixels_.begin() + long(y) * width() + viewX0_, viewX1_ - viewX0_ + 1, 0);
    forgetHiddenText(viewX0_, viewY0_, viewX1_, viewY1_);
    lastX_ = (viewX1_ - viewX0_) / 2.0;
    lastY_ = (viewY1_ - viewY0_) / 2.0;
    // With a world window the graphics cursor must be in world units: a window of 0 to 10 gives 5,
    // not a pixel position.
    if (windowSet_) {
        lastX_ = (winX0_ + winX1_) / 2;
        lastY_ = (winY0_ + winY1_) / 2;
    }
    touch();
}

void Display::circle(double cx, double cy, double radius, int color) {
    // The radius is measured along x; the vertical radius in pixels is the
    // horizontal one times the pixel aspect, so the circle is round on the
    // monitor whatever the pixel shape.
    double pcx, pcy;
    toPixels(cx, cy, pcx, pcy);
    // Pixels per world unit along x; without a window the radius is already in pixels.
    double unitX = windowSet_ ? (viewX1_ - viewX0_) / (winX1_ - winX0_) : 1.0;
    double rxd = std::fabs(radius * unitX);
    double ryd = rxd * mode_->pixelAspect;
    // The graphics cursor moves to the centre even when the size check below rejects the circle.
    lastX_ = cx;
    lastY_ = cy;
    touch();
    const double limit = 4.0 * std::max(width(), height());
    // The limit bounds both the loops and the 64-bit products below. Written as negated
    // comparisons, the tests also reject NaN.
    if (!(rxd <= limit) || !(std::fabs(pcx) < 1e6) || !(std::fabs(pcy) < 1e6)) return;
    const int x0 = roundPx(pcx), y0 = roundPx(pcy);
    const long a = std::lround(rxd), b = std::lround(ryd);
    const int c = resolveColor(color);
    // Mirrors one point into the four quadrants. Points on an axis are plotted twice, which does
    // no harm because plot() stores a colour rather than toggling it.
    auto plot4 = [&](long x, long y) {
        plot(int(x0 + x), int(y0 + y), c);
        plot(int(x0 - x), int(y0 + y), c);
        plot(int(x0 + x), int(y0 - y), c);
        plot(int(x0 - x), int(y0 - y), c);
    };
    if (a == 0 || b == 0) {
        // Degenerate: a horizontal or vertical stroke (or one dot).
        for (long x = 0; x <= a; ++x) plot4(x, 0);
        for (long y = 0; y <= b; ++y) plot4(0, y);
        return;
    }
    // Midpoint ellipse in integers (every decision term times 4): region 1
    // steps x while the slope is shallow, region 2 steps y.
    const long long a2 = (long long)a * a, b2 = (long long)b * b;
    long long x = 0, y = b;
    long long dx = 0, dy = 2 * a2 * y;
    // dx and dy track 2 * b2 * x and 2 * a2 * y, so the loop needs only additions. For a = b = 2,
    // d1 starts at 16 - 32 + 4 = -12; the loop plots (0, 2) and (1, 2) and ends at x = 2, y = 1
    // with dx = 16 and dy = 8.
    long long d1 = 4 * b2 - 4 * a2 * b + a2;
    while (dx < dy) {
        plot4(x, y);
        ++x;
        dx += 2 * b2;
        if (d1 < 0) {
            d1 += 4 * (dx + b2);
        } else {
            --y;
            dy -= 2 * a2;
            d1 += 4 * (dx - dy + b2);
        }
    }
    // The decision value is computed afresh at the point where region 1 stopped, since region 2
    // tests a different midpoint. In the same example it is 4 * 25 + 0 - 64 = 36, and the loop
    // plots (2, 1) and (2, 0).
    long long d2 = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    while (y >= 0) {
        plot4(x, y);
        --y;
        dy -= 2 * a2;
        if (d2 > 0) {
            d2 += 4 * (a2 - dy);
        } else {
            ++x;
            dx += 2 * b2;
            d2 += 4 * (dx - dy + a2);
        }
    }
}

PixelBlock Display::readBlock(int x0, int y0, int x1, int y1) const {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    PixelBlock block;
    // A block larger than the screen cannot be put back anywhere useful.
    x1 = std::min(x1, x0 + 2 * std::max(width(), 1));
    y1 = std::min(y1, y0 + 2 * std::max(height(), 1));
    // Corners are inclusive, so 10 to 19 is 10 pixels.
    block.width_px = x1 - x0 + 1;
    block.height_px = y1 - y0 + 1;
    block.pixels.assign(size_t(block.width_px) * size_t(block.height_px), 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            block.pixels[size_t(y - y0) * size_t(block.width_px) + size_t(x - x0)] = screenPixel(x, y);
    return block;
}

void Display::writeBlockInverted(int x0, int y0, const PixelBlock& block) {
    if (!graphics()) return;
    const int maxColor = mode_->maxColor;
    for (int y = 0; y < block.height_px; ++y) {
        int sy = y0 + y;
        // Parts of the block off the screen are skipped pixel by pixel, so the rest still lands in
        // its proper place.
        if (sy < 0 || sy >= height()) continue;
        for (int x = 0; x < block.width_px; ++x) {
            int sx = x0 + x;
            if (sx < 0 || sx >= width()) continue;
            int c = block.pixels[size_t(y) * size_t(block.width_px) + size_t(x)];
            // With a maximum of 3, colours 0, 1, 2, 3 become 3, 2, 1, 0. The min() keeps a larger
            // number, such as one from a block read in another mode, from going negative and
            // wrapping in the cast. The text cells are not changed.
            pixels_[size_t(sy) * size_t(width()) + size_t(sx)] = uint8_t(maxColor - std::min(c, maxColor));
        }
    }
    touch();
}

uint8_t Display::screenPixel(int x, int y) const {
    // Returning 0 here lets readBlock() ask for any coordinates, even in a text mode, where
    // pixels_ is empty.
    if (!graphics() || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    return pixels_[size_t(y) * size_t(width()) + size_t(x)];
}

}  // namespace koru
