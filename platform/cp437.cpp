/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8 text. Two constant tables
 * hold the code points of the low and high bytes; the way back is a hash map filled from them on
 * first use, with some look-alike characters added. Byte strings go out through cp437ToUnicode()
 * and appendUtf8(), while utf8ToCp437() decodes each sequence and asks unicodeToCp437() for its
 * byte. On the way out a control byte counts as a picture, so a newline byte becomes a symbol and
 * not a line break.
 */
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace koru {

namespace {

// Control bytes 0..31 as their screen symbols (0 shows as a blank).
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Bytes 128..255.
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const std::unordered_map<char32_t, uint8_t>& reverseTable() {
    static const std::unordered_map<char32_t, uint8_t> table = [] {
        std::unordered_map<char32_t, uint8_t> t;
        // Later entries must not replace earlier ones: printable ASCII
        // first, then the high half, then the control symbols.
        for (int b = 32; b < 127; ++b) t.emplace(char32_t(b), uint8_t(b));
        for (int b = 128; b < 256; ++b) t.emplace(kHigh[b - 128], uint8_t(b));
        // Starts at 1 because byte 0 shows as a blank, and a space has to map to 32.
        for (int b = 1; b < 32; ++b) t.emplace(kLow[b], uint8_t(b));
        t.emplace(char32_t(0x2302), uint8_t(127));
        // Common look-alikes typed on today's keyboards.
        t.emplace(char32_t(0x03B2), uint8_t(225));  // Greek beta -> sharp s
        t.emplace(char32_t(0x2211), uint8_t(228));  // n-ary sum -> Sigma
        t.emplace(char32_t(0x2126), uint8_t(234));  // Ohm sign -> Omega
        t.emplace(char32_t(0x2205), uint8_t(237));  // empty set -> phi
        t.emplace(char32_t(0x03D5), uint8_t(237));
        t.emplace(char32_t(0x2208), uint8_t(238));  // element of -> epsilon
        t.emplace(char32_t(0x2219), uint8_t(249));
        return t;
    }();
    return table;
}

}  // namespace

// Four ranges cover the byte values, so the table indexes stay in bounds; byte 179, for example,
// reads kHigh[51], which is 0x2502.
char32_t cp437ToUnicode(uint8_t byte) {
    if (byte < 32) return kLow[byte];
    if (byte < 127) return byte;
    if (byte == 127) return 0x2302;
    return kHigh[byte - 128];
}

// ASCII control codes such as 10 are not keys of the map and give nullopt; only their pictures
// lead to bytes 1..31.
std::optional<uint8_t> unicodeToCp437(char32_t codePoint) {
    const auto& t = reverseTable();
    auto it = t.find(codePoint);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

// The lead byte carries the sequence length and the top bits, and each following byte carries six
// more: 0x2502 becomes E2 94 82.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char ch : cp437) appendUtf8(out, cp437ToUnicode(uint8_t(ch)));
    return out;
}

std::string utf8ToCp437(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = uint8_t(s[i]);
        char32_t c = 0;
        int extra = 0;
        // The high bits of the lead byte tell how many continuation bytes follow; the mask keeps
        // its share of the code point.
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead, or a byte that cannot lead, costs one '?' and
            // decoding moves on by one.
            out.push_back('?');
            ++i;
            continue;
        }
        bool ok = true;
        size_t j = i + 1;
        for (int k = 0; k < extra && ok; ++k, ++j) {
            if (j >= s.size() || (uint8_t(s[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (uint8_t(s[j]) & 0x3F);
        }
        if (!ok) {
            out.push_back('?');
            // j stands on the byte that broke the sequence, so decoding resumes there and that
            // byte is kept: E2 41 gives '?' and then 'A'. A sequence cut short by the end of the
            // text gives a single '?'.
            i = j > i + 1 ? j : i + 1;
            continue;
        }
        i = j;
        // ASCII bypasses the map, which lacks the control codes, so newlines and tabs keep their
        // values.
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            auto m = unicodeToCp437(c);
            out.push_back(m ? char(*m) : '?');
        }
    }
    return out;
}

}  // namespace koru
