// Reading the PSF console fonts (gzip-compressed or not) into the glyph
// table of code page 437: koru-font-compiler builds the programs' fonts
// with it.
#include "platform/font.h"

#include <zlib.h>

#include <unordered_map>

#include "platform/cp437.h"

namespace koru {

namespace {

std::optional<std::string> readGz(const std::filesystem::path& file) {
    // gzopen also reads files that are not compressed.
    gzFile f = gzopen(file.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string data;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.append(buf, size_t(n));
    // gzread gives 0 at the end of the data and -1 on an error, so what was read before an error
    // is dropped.
    bool ok = n == 0;
    gzclose(f);
    if (!ok) return std::nullopt;
    return data;
}

// Reads four bytes at `at` as a little-endian number; the caller makes sure they exist. The cast
// to uint8_t comes first because a plain char may be signed, and 0xB5 would otherwise widen to a
// negative number. Bytes 72 B5 4A 86 give 0x864AB572.
uint32_t le32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
           uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
}

// Decodes one UTF-8 code point of the PSF2 table; advances at.
char32_t nextUtf8(const std::string& d, size_t& at, size_t end) {
    // The lead byte tells how many continuation bytes follow, each adding six bits. E2 96 BA: E2
    // means two more and leaves 2, 96 adds 0x16 for 0x96, BA adds 0x3A for 0x25BA. A sequence cut
    // off by `end` gives the bits read so far.
    uint8_t b = uint8_t(d[at++]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : extra == 1 ? (b & 0x1F) : b;
    for (int k = 0; k < extra && at < end; ++k) c = (c << 6) | (uint8_t(d[at++]) & 0x3F);
    return c;
}

}  // namespace

namespace {

// A PSF font as read: glyph rows and the glyph of each code point.
struct PsfFont {
    size_t height = 0;
    std::string data;
    size_t glyphStart = 0;
    std::unordered_map<char32_t, size_t> glyphOf;

    const char* glyph(char32_t u) const {
        auto it = glyphOf.find(u);
        // Points into `data`, so the result lasts only as long as this font keeps its bytes.
        // readPsf has checked that `height` bytes follow.
        return it == glyphOf.end() ? nullptr : data.data() + glyphStart + it->second * height;
    }
};

std::optional<PsfFont> readPsf(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<PsfFont> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    auto data = readGz(file);
    if (!data) return fail("cannot be read");
    PsfFont font;
    font.data = std::move(*data);
    const std::string& d = font.data;

    size_t glyphCount = 0, glyphBytes = 0, height = 0, width = 8;
    bool psf2 = false;
    // PSF1: four header bytes, then the glyphs. Mode bit 0 selects 512 glyphs over 256, bit 1
    // announces the Unicode table. One byte serves as both height and glyph size, as a row of 8
    // pixels is one byte.
    if (d.size() >= 4 && uint8_t(d[0]) == 0x36 && uint8_t(d[1]) == 0x04) {
        uint8_t mode = uint8_t(d[2]);
        glyphCount = (mode & 0x01) ? 512 : 256;
        glyphBytes = height = uint8_t(d[3]);
        font.glyphStart = 4;
        if (!(mode & 0x02)) return fail("has no Unicode table");
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        // PSF2 states its own header length, so the glyphs start there and not at a fixed 32.
        font.glyphStart = le32(d, 8);
        if (!(le32(d, 12) & 1)) return fail("has no Unicode table");
        glyphCount = le32(d, 16);
        glyphBytes = le32(d, 20);
        height = le32(d, 24);
        width = le32(d, 28);
    } else {
        return fail("is not a PSF font");
    }
    // Font keeps one byte per row, so glyph size must equal height; a 9 pixel wide font would need
    // two bytes a row.
    if (width != 8 || height == 0 || height > 32 || glyphBytes != height)
        return fail("is not a font of 8 pixel wide glyphs");
    font.height = height;
    // For 256 PSF1 glyphs of 16 rows: 4 + 256 * 16 = 4100. A shorter file is refused, which keeps
    // every glyph's rows inside `data`.
    size_t tableStart = font.glyphStart + glyphCount * glyphBytes;
    if (d.size() < tableStart) return fail("is cut short");

    size_t at = tableStart;
    for (size_t g = 0; g < glyphCount && at < d.size(); ++g) {
        bool inSequence = false;  // combining sequences are skipped
        if (!psf2) {
            while (at + 1 < d.size()) {
                uint16_t u = uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8);
                at += 2;
                if (u == 0xFFFF) break;
                // emplace keeps the first glyph given for a code point; later ones do not replace
                // it.
                if (u == 0xFFFE) inSequence = true;
                else if (!inSequence) font.glyphOf.emplace(char32_t(u), g);
            }
        } else {
            while (at < d.size()) {
                // FE and FF never occur in UTF-8, so they can be tested before decoding.
                uint8_t b = uint8_t(d[at]);
                if (b == 0xFF) {
                    ++at;
                    break;
                }
                if (b == 0xFE) {
                    ++at;
                    inSequence = true;
                    continue;
                }
                char32_t c = nextUtf8(d, at, d.size());
                if (!inSequence) font.glyphOf.emplace(c, g);
            }
        }
    }
    return font;
}

// Code points drawn with a look-alike when a font lacks the original.
std::vector<char32_t> lookAlikes(char32_t u) {
    switch (u) {
        case 0x25BA: return {0x25B6, 0x25B8};  // pointer right
        case 0x25C4: return {0x25C0, 0x25C2};  // pointer left
        case 0x0020: return {0x00A0};
        default: return {};
    }
}

}  // namespace

std::optional<Font> Font::load(const std::filesystem::path& file, std::string* error) {
    return load(std::vector<std::filesystem::path>{file}, error);
}

std::optional<Font> Font::load(const std::vector<std::filesystem::path>& files, std::string* error) {
    if (files.empty()) return std::nullopt;
    auto primary = readPsf(files.front(), error);
    if (!primary) return std::nullopt;
    std::vector<PsfFont> fonts;
    fonts.push_back(std::move(*primary));
    // Further fonts of the same height fill in what the first one lacks.
    for (size_t i = 1; i < files.size(); ++i) {
        // An absent or unusable filler font is skipped without a message; only the first file is
        // required.
        std::error_code ec;
        if (!std::filesystem::exists(files[i], ec)) continue;
        auto extra = readPsf(files[i], nullptr);
        if (extra && extra->height == fonts.front().height) fonts.push_back(std::move(*extra));
    }
    const size_t height = fonts.front().height;
    Font font;
    font.height_ = int(height);
    font.bits_.assign(256 * height, 0);
    int missing = 0;
    for (int b = 0; b < 256; ++b) {
        char32_t u = (b == 0 || b == 255) ? char32_t(0x20) : cp437ToUnicode(uint8_t(b));  // both blank
        std::vector<char32_t> wanted{u};
        for (char32_t a : lookAlikes(u)) wanted.push_back(a);
        const char* src = nullptr;
        // Each code point is tried in all fonts before the next one, so a later font's true glyph
        // wins over a look-alike in the first.
        for (char32_t w : wanted) {
            for (const PsfFont& f : fonts)
                if ((src = f.glyph(w))) break;
            if (src) break;
        }
        if (!src) {
            ++missing;  // stays blank
            continue;
        }
        std::copy(src, src + height, font.bits_.begin() + long(size_t(b) * height));
    }
    if (missing > 16) {
        if (error)
            *error = files.front().string() + ": lacks " + std::to_string(missing) + " code page 437 characters";
        return std::nullopt;
    }
    return font;
}

}  // namespace koru
