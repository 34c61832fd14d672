/*
 * Turns the display into an RGB picture that starts out all black. A graphics mode is copied pixel
 * by pixel and returns early; otherwise each text cell paints its own block from palette and font.
 * Both paths report a font problem through the optional string, which is cleared first so that no
 * old message survives.
 */
#include "platform/screen_picture.h"

#include "platform/font.h"

namespace koru {

RgbImage renderScreen(const Display& d, std::string* fontProblem) {
    RgbImage img;
    img.width = d.width();
    img.height = d.height();
    img.rgb.assign(size_t(img.width) * size_t(img.height) * 3, 0);
    if (fontProblem) fontProblem->clear();
    if (d.graphics()) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                uint8_t v = d.screenPixel(x, y) ? 255 : 0;
                uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
                p[0] = p[1] = p[2] = v;
            }
        if (fontProblem) *fontProblem = systemFontProblem(d.mode().cell_h_px);
        return img;
    }
    const VideoMode& m = d.mode();
    const Font* font = systemFont(m.cell_h_px);
    if (!font && fontProblem) *fontProblem = systemFontProblem(m.cell_h_px);
    for (int r = 1; r <= d.rows(); ++r)
        for (int c = 1; c <= d.columns(); ++c) {
            Cell cell = d.cellAt(r, c);
            Rgb fg = paletteColor(cell.fg), bg = paletteColor(cell.bg);
            for (int y = 0; y < m.cell_h_px; ++y) {
                // Rows count from 1: with 16-pixel cells, row 2 starts at y = 16. The break keeps
                // a cell that overhangs the picture from writing past the buffer.
                int py = (r - 1) * m.cell_h_px + y;
                if (py >= img.height) break;
                for (int x = 0; x < m.cell_w_px; ++x) {
                    int px = (c - 1) * m.cell_w_px + x;
                    if (px >= img.width) break;
                    // The null test must come first, as the font may be missing; columns beyond
                    // the glyph's width stay background.
                    bool on = font && x < m.glyph_w_px && font->pixel(cell.ch, x, y);
                    Rgb col = on ? fg : bg;
                    uint8_t* p = &img.rgb[(size_t(py) * size_t(img.width) + size_t(px)) * 3];
                    p[0] = col.r;
                    p[1] = col.g;
                    p[2] = col.b;
                }
            }
        }
    return img;
}

}  // namespace koru
