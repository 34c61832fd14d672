// Decoders of the sixel and kitty pictures a terminal would show, for the
// tests: they turn the escape sequences back into pixels.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png.h"

namespace koru::test {

// The first sixel picture in the bytes (DCS ... q ... ST), RGB; pixels the
// picture does not paint stay 1, 2, 3 (a colour no picture here has).
inline RgbImage decodeSixel(std::string_view bytes) {
    // Returned unfilled when the start, the q or the closing ST is not found.
    RgbImage img;
    size_t at = bytes.find("\x1bP");
    if (at == std::string_view::npos) return img;
    at = bytes.find('q', at);
    // If no q was found, this search starts at npos and fails as well, so the test below covers
    // every case.
    const size_t end = bytes.find("\x1b\\", at);
    if (at == std::string_view::npos || end == std::string_view::npos) return img;
    std::string_view s = bytes.substr(at + 1, end - at - 1);
    // Reads a decimal number and leaves i on the first character that is no digit; with no digits
    // it gives 0. Callers step over the separators themselves.
    auto number = [&](size_t& i) {
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
        return v;
    };
    std::vector<uint32_t> colours(256, 0);
    int colour = 0, x = 0, band = 0;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            ++i;
            // The first two numbers, the pixel aspect, are skipped; width and height follow. The
            // buffer gets its size here, so this part has to come before any pixel data.
            number(i), ++i, number(i), ++i;
            img.width = number(i);
            ++i;
            img.height = number(i);
            img.rgb.assign(size_t(img.width) * size_t(img.height) * 3, 0);
            for (size_t k = 0; k < img.rgb.size(); k += 3) img.rgb[k] = 1, img.rgb[k + 1] = 2, img.rgb[k + 2] = 3;
        } else if (c == '#') {
            ++i;
            // A bare number selects a colour; one followed by a semicolon also defines it.
            colour = number(i);
            if (i < s.size() && s[i] == ';') {
                ++i;
                number(i);  // 2: RGB
                ++i;
                const int r = number(i);
                ++i;
                const int g = number(i);
                ++i;
                const int b = number(i);
                // Sixel colours are whole percentages, rounded here to the nearest byte: 67 gives
                // (67 * 255 + 50) / 100 = 171. A 170 that was sent as 67 percent thus comes back
                // one off.
                auto to255 = [](int pct) { return uint32_t((pct * 255 + 50) / 100); };
                colours[size_t(colour)] = to255(r) << 16 | to255(g) << 8 | to255(b);
            }
        } else if (c == '$') {
            // Back to the left edge of the same band, so that another colour can be laid over it.
            x = 0, ++i;
        } else if (c == '-') {
            x = 0, band += 6, ++i;
        } else {
            int repeat = 1;
            if (c == '!') {
                ++i;
                repeat = number(i);
            }
            // The character less 63 holds six pixels of one column, with the top one in bit 0.
            // "!5~" paints five full columns, as "~" is 126 and 126 - 63 = 63. Clear bits leave
            // the pixels as they are, and those beyond the picture's height, in a last band that
            // is cut short, are dropped.
            const int bits = s[i++] - 63;
            for (int k = 0; k < repeat; ++k, ++x)
                for (int dy = 0; dy < 6; ++dy)
                    if ((bits >> dy & 1) && x < img.width && band + dy < img.height) {
                        uint8_t* p = &img.rgb[(size_t(band + dy) * size_t(img.width) + size_t(x)) * 3];
                        const uint32_t rgb = colours[size_t(colour)];
                        p[0] = uint8_t(rgb >> 16), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb);
                    }
        }
    }
    return img;
}

// The first kitty picture in the bytes: its chunks joined, base64 and zlib
// undone.
inline RgbImage decodeKitty(std::string_view bytes) {
    RgbImage img;
    std::string data;
    size_t at = 0;
    for (;;) {
        at = bytes.find("\x1b_G", at);
        if (at == std::string_view::npos) break;
        const size_t semi = bytes.find(';', at), end = bytes.find("\x1b\\", at);
        const std::string_view keys = bytes.substr(at + 3, semi - at - 3);
        // The number after "key=", or -1 when the key is absent.
        auto value = [&](std::string_view key) {
            const size_t k = keys.find(std::string(key) + "=");
            return k == std::string_view::npos ? -1 : std::atoi(std::string(keys.substr(k + key.size() + 1)).c_str());
        };
        // A delete command carries no pixels, so its payload must not be joined to the data.
        if (keys.find("a=d") != std::string_view::npos) {
            at = end;
            continue;
        }
        // Chunks that continue a picture need not repeat its size; the first one's is then kept.
        if (value("s") > 0) img.width = value("s"), img.height = value("v");
        data.append(bytes.substr(semi + 1, end - semi - 1));
        at = end;
        if (value("m") == 0) break;
    }
    auto sextet = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::vector<uint8_t> packed;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : data) {
        const int v = sextet(c);
        // Skips the = padding and anything else outside the base64 alphabet.
        if (v < 0) continue;
        acc = acc << 6 | uint32_t(v);
        bits += 6;
        // Takes the top eight of the waiting bits and keeps the rest: four characters leave 4,
        // then 2, then 0 bits over and give three bytes. The cast drops bits already used.
        if (bits >= 8) packed.push_back(uint8_t(acc >> (bits - 8))), bits -= 8;
    }
    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    uLongf size = uLongf(img.rgb.size());
    // The unpacked data must fill the picture exactly; otherwise an empty picture is returned and
    // the caller's comparison fails.
    if (uncompress(img.rgb.data(), &size, packed.data(), uLong(packed.size())) != Z_OK || size != img.rgb.size())
        img = RgbImage{};
    return img;
}

}  // namespace koru::test
