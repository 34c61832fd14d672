/*
 * Hands out the built-in screen fonts by row height, and turns a height that has none into a null
 * pointer or a one-line reason.
 */
#include "platform/font.h"

namespace koru {

// The glyph tables written by koru-font-compiler at build time.
extern const uint8_t kBuiltInFont8[256 * 8];
extern const uint8_t kBuiltInFont14[256 * 14];
extern const uint8_t kBuiltInFont16[256 * 16];

// All three fonts are built on the first call and last until the program ends, so a returned
// pointer stays good.
const Font* systemFont(int height) {
    static const Font font8 = Font::fromRows(8, kBuiltInFont8);
    static const Font font14 = Font::fromRows(14, kBuiltInFont14);
    static const Font font16 = Font::fromRows(16, kBuiltInFont16);
    switch (height) {
        case 8: return &font8;
        case 14: return &font14;
        case 16: return &font16;
        default: return nullptr;
    }
}

std::string systemFontProblem(int height) {
    return systemFont(height) ? std::string() : "no font of " + std::to_string(height) + " rows is built in";
}

}  // namespace koru
