#include "platform/png.h"

#include <png.h>
#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/atomic_file.h"
#include "platform/font.h"

namespace koru {

namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the string that encodeRows registered with png_set_write_fn; libpng calls
    // this repeatedly as output becomes ready.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

}  // namespace

namespace {

// The PNG bytes of `height` rows given by rowAt (one byte a pixel for grey,
// three for RGB). Everything with a destructor is made before the libpng
// calls, which may leave by longjmp.
bool encodeRows(int width, int height, bool grey, const std::function<const uint8_t*(int)>& rowAt,
                std::string& bytes, std::string* why) {
    bytes.clear();
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Sizes are checked before any libpng structure exists, so this return has nothing to free,
    // and the casts to unsigned further down see positive values only.
    if (width <= 0 || height <= 0) return fail("the picture is empty");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Also right when only the first structure was made, or neither: libpng accepts the null
        // pointers.
        png_destroy_write_struct(&png, &info);
        return fail("libpng could not start");
    }
    // An error inside any libpng call below jumps back to this point with a nonzero value, so the
    // structures are freed here and the caller gets false. Bytes already appended remain in the
    // string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail("libpng failed");
    }
    png_set_write_fn(png, &bytes, appendToString, noFlush);
    // Pictures of screens and printed pages are mostly runs of one colour:
    // no row filter and fast compression keep them small and quick (the
    // adaptive filters cost more than all the drawing of a page).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row is consumed before the next is asked for, so rowAt may hand out the same buffer
    // every time. The cast only suits libpng's signature.
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rowAt(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodePng(const RgbImage& img, std::string& bytes, std::string* why) {
    // A picture of greys only (a printed page, a graphics screen) is
    // written as grey: a third of the bytes to compress.
    bool grey = true;
    // Stops at the first pixel whose three bytes differ. An empty picture counts as grey and is
    // then refused by encodeRows.
    for (size_t i = 0; grey && i + 2 < img.rgb.size(); i += 3)
        grey = img.rgb[i] == img.rgb[i + 1] && img.rgb[i] == img.rgb[i + 2];
    // Allocated once, ahead of the libpng calls, and needed only for grey. The max keeps a
    // negative width from becoming a huge size before encodeRows can reject it.
    std::vector<uint8_t> row(grey ? size_t(std::max(img.width, 0)) : 0);
    const size_t rowBytes = size_t(std::max(img.width, 0)) * 3;
    return encodeRows(
        img.width, img.height, grey,
        [&](int y) -> const uint8_t* {
            // Relies on rgb holding width * height * 3 bytes, as renderScreen makes it.
            const uint8_t* rgb = &img.rgb[size_t(y) * rowBytes];
            if (!grey) return rgb;
            for (size_t x = 0; x < row.size(); ++x) row[x] = rgb[3 * x];
            return row.data();
        },
        bytes, why);
}

bool encodeGreyPng(int width, int height, const uint8_t* pixels, size_t stride, bool coverage, std::string& bytes,
                   std::string* why) {
    // Plain grey rows are passed straight from the caller's memory; only coverage needs a buffer
    // for the inverted row.
    std::vector<uint8_t> row(coverage ? size_t(std::max(width, 0)) : 0);
    return encodeRows(
        width, height, true,
        [&](int y) -> const uint8_t* {
            const uint8_t* in = pixels + size_t(y) * stride;
            if (!coverage) return in;
            // Ink becomes darkness: coverage 0 gives 255 (white), 200 gives 55, 255 gives 0
            // (black).
            for (size_t x = 0; x < row.size(); ++x) row[x] = uint8_t(255 - in[x]);
            return row.data();
        },
        bytes, why);
}

bool writePng(const RgbImage& img, const std::string& path, std::string* error) {
    std::string bytes, why;
    if (!encodePng(img, bytes, &why)) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

bool writeScreenPng(const Display& display, const std::string& path, std::string* error) {
    std::string problem;
    RgbImage img = renderScreen(display, &problem);
    // A font problem does not fail the call: the picture is still written, and the result tells
    // only whether that worked.
    if (!problem.empty()) std::cerr << "screen PNG " << path << ": no text drawn: " << problem << "\n";
    return writePng(img, path, error);
}

}  // namespace koru
