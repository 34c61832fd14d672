/*
 * Copies a caller's ready-made table of 256 glyphs into a Font.
 */
#include "platform/font.h"

namespace koru {

Font Font::fromRows(int height, const uint8_t* rows) {
    Font font;
    font.height_ = height;
    font.bits_.assign(rows, rows + 256 * size_t(height));
    return font;
}

}  // namespace koru
