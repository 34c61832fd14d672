/*
 * Turns a rectangle of an RGB picture into the escape string that draws it, and finds the
 * rectangle in which two pictures differ, so that a caller can send just that part. Both encoders
 * return an empty string for an empty rectangle, which is also what changedRect gives for equal
 * pictures. Pixel offsets are computed straight from the rectangle, so it must lie inside the
 * picture.
 */
#include "platform/terminal_image.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <vector>

namespace koru {

namespace {

uint32_t rgbAt(const RgbImage& p, int x, int y) {
    const uint8_t* q = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
    return uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
}

// Four is the first count at which the short form saves anything: "!3~" is as long as "~~~".
void appendRun(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(size_t(count), sixel);
    }
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int k = 3; k >= 0; --k) out += kBase64[(v >> (6 * k)) & 63];
    }
    // One byte left over gives two characters and "==", two bytes give three characters and "=".
    if (i < bytes.size()) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

std::string encodeSixel(const RgbImage& picture, const PixelRect& r) {
    if (r.empty()) return "";
    // Colour registers, numbered in the order the colours are met.
    std::map<uint32_t, int> registers;
    std::vector<int> index(size_t(r.width) * size_t(r.height));
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const uint32_t c = rgbAt(picture, r.x + x, r.y + y);
            // An already known colour keeps its number; a new one takes the count so far, so the
            // numbers run from 0 without gaps and the loop over reg below can use them directly.
            auto it = registers.try_emplace(c, int(registers.size())).first;
            index[size_t(y) * size_t(r.width) + size_t(x)] = it->second;
        }
    // The second group declares square pixels and the size of the rectangle.
    std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(r.width) + ";" + std::to_string(r.height);
    for (const auto& [rgb, reg] : registers) {
        // Sixel colours are percentages.
        auto pct = [](uint32_t v) { return std::to_string((v * 100 + 127) / 255); };
        out += "#" + std::to_string(reg) + ";2;" + pct(rgb >> 16) + ";" + pct((rgb >> 8) & 255) + ";" + pct(rgb & 255);
    }
    const int colours = int(registers.size());
    std::vector<char> row(size_t(r.width));
    // Each band is painted once per colour it contains, every pass setting only that colour's
    // pixels.
    for (int y0 = 0; y0 < r.height; y0 += 6) {
        bool firstColour = true;
        for (int reg = 0; reg < colours; ++reg) {
            bool any = false;
            for (int x = 0; x < r.width; ++x) {
                int bits = 0;
                for (int dy = 0; dy < 6 && y0 + dy < r.height; ++dy)
                    if (index[size_t(y0 + dy) * size_t(r.width) + size_t(x)] == reg) bits |= 1 << dy;
                // The top row is the lowest bit, so pixels in rows 0 and 2 give 63 + 5 = 68, the
                // character 'D'. Rows below the rectangle in a short last band stay unset.
                row[size_t(x)] = char(63 + bits);
                any = any || bits != 0;
            }
            if (!any) continue;
            // '$' goes back to the left edge of the same band, so the next colour overlays the
            // previous ones.
            if (!firstColour) out += '$';
            firstColour = false;
            out += '#' + std::to_string(reg);
            int end = r.width;
            while (end > 0 && row[size_t(end - 1)] == '?') --end;  // nothing to paint at the right
            for (int x = 0; x < end;) {
                int run = 1;
                while (x + run < end && row[size_t(x + run)] == row[size_t(x)]) ++run;
                appendRun(out, row[size_t(x)], run);
                x += run;
            }
        }
        // '-' moves down to the next band and is left out after the last: a height of 13 has bands
        // at 0, 6 and 12 and two separators.
        if (y0 + 6 < r.height) out += '-';
    }
    out += "\x1b\\";
    return out;
}

std::string encodeKitty(const RgbImage& picture, const PixelRect& r, uint32_t id) {
    if (r.empty()) return "";
    std::vector<uint8_t> raw;
    raw.reserve(size_t(r.width) * size_t(r.height) * 3);
    for (int y = 0; y < r.height; ++y) {
        // Rows are copied one by one because the rectangle may be narrower than the picture, while
        // the protocol wants its pixels packed without gaps.
        const uint8_t* p = &picture.rgb[(size_t(r.y + y) * size_t(picture.width) + size_t(r.x)) * 3];
        raw.insert(raw.end(), p, p + size_t(r.width) * 3);
    }
    // size goes in as the room available, the worst case for this input, and comes back as the
    // compressed length, to which the buffer is then cut.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 6);
    packed.resize(size);
    const std::string data = base64(packed);
    std::string out;
    // A multiple of four, so no base64 group is split between chunks.
    const size_t chunk = 4096;
    for (size_t at = 0; at < data.size() || at == 0; at += chunk) {
        const bool last = at + chunk >= data.size();
        out += "\x1b_G";
        // Only the first chunk describes the image; later ones carry just the m flag, 1 while more
        // follows and 0 at the end. 10000 characters go out as 4096, 4096 and 1808.
        if (at == 0)
            out += "a=T,f=24,o=z,q=2,C=1,i=" + std::to_string(id) + ",s=" + std::to_string(r.width) +
                   ",v=" + std::to_string(r.height) + ",";
        out += last ? "m=0;" : "m=1;";
        out += data.substr(at, chunk);
        out += "\x1b\\";
        if (last) break;
    }
    return out;
}

// The capital A also frees the stored image data, not just the placements on screen.
std::string kittyDeleteAll() { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }

PixelRect changedRect(const RgbImage& a, const RgbImage& b) {
    // Pictures of different sizes cannot be compared pixel by pixel, so the whole new picture
    // counts as changed.
    if (a.width != b.width || a.height != b.height) return {0, 0, b.width, b.height};
    int x0 = b.width, y0 = b.height, x1 = -1, y1 = -1;
    const size_t rowBytes = size_t(b.width) * 3;
    for (int y = 0; y < b.height; ++y) {
        const uint8_t* p = &a.rgb[size_t(y) * rowBytes];
        const uint8_t* q = &b.rgb[size_t(y) * rowBytes];
        // Beyond this check the row has a differing pixel, which is what stops the two scans
        // below.
        if (std::equal(p, p + rowBytes, q)) continue;
        int first = 0, last = b.width - 1;
        while (std::equal(p + size_t(first) * 3, p + size_t(first) * 3 + 3, q + size_t(first) * 3)) ++first;
        while (std::equal(p + size_t(last) * 3, p + size_t(last) * 3 + 3, q + size_t(last) * 3)) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    // x1 is still -1 only if no row differed. Otherwise both ends are inclusive, hence the + 1:
    // differences at (3, 2) and (7, 5) give x 3, y 2, width 5, height 4.
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace koru
