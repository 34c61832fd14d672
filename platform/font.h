// The bitmap font the PC draws text with in the graphics modes and in the
// PNG of the text screen: 256 code page 437 glyphs, 8 pixels wide, 8, 14 or
// 16 rows high.
//
// The glyphs come from the console fonts of Debian's console-setup-linux
// package (Uni2-VGA8/14/16.psf.gz, PSF with a Unicode table): each code page
// 437 byte is looked up through its Unicode code point in the font's table.
// Uni2-VGA16 lacks the card suits, faces and half blocks, which come from
// FullGreek-VGA16; the 8 and 14 row fonts lack a few mathematical signs
// (infinity, intersection, identical to, reversed not, peseta), which the
// 14 row Uni2-Fixed14 supplies and which stay blank in 8 rows.
//
// The fonts are read at build time: koru-font-compiler (font_compiler/)
// turns them into glyph tables compiled into the platform library, so an
// installed program reads no font file and no environment variable, and a
// build without the fonts fails instead of drawing blank text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace koru {

class Font {
public:
    // Reads a PSF (version 1 or 2, optionally gzip-compressed) font file with
    // a Unicode table; nullopt with a reason when it cannot be used.
    static std::optional<Font> load(const std::filesystem::path& file, std::string* error = nullptr);
    // The first file is the font; the others (of the same height, where
    // present) give the glyphs it lacks. A few glyphs still missing are
    // blank; more than 16 make the font unusable.
    static std::optional<Font> load(const std::vector<std::filesystem::path>& files, std::string* error = nullptr);
    // A font of 256 glyphs of `height` rows from `rows` (256 * height bytes).
    static Font fromRows(int height, const uint8_t* rows);

    int height() const { return height_; }
    // Bits of one glyph row, the leftmost pixel in bit 7.
    uint8_t row(uint8_t cp437, int y) const {
        return (y < 0 || y >= height_) ? 0 : bits_[size_t(cp437) * size_t(height_) + size_t(y)];
    }
    bool pixel(uint8_t cp437, int x, int y) const {
        return x >= 0 && x < 8 && (row(cp437, y) & (0x80 >> x));
    }

private:
    int height_ = 0;
    std::vector<uint8_t> bits_;  // 256 glyphs, height_ rows each
};

// The built-in font of 8, 14 or 16 rows; nullptr for another height (no
// mode of the table has one).
const Font* systemFont(int height);
// The reason systemFont() gave nullptr ("" when the font is there).
std::string systemFontProblem(int height);

}  // namespace koru
