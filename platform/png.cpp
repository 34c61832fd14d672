#include "platform/png.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/atomic_file.h"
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
                int py = (r - 1) * m.cell_h_px + y;
                if (py >= img.height) break;
                for (int x = 0; x < m.cell_w_px; ++x) {
                    int px = (c - 1) * m.cell_w_px + x;
                    if (px >= img.width) break;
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

namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

}  // namespace

bool encodePng(const RgbImage& img, std::string& bytes, std::string* why) {
    bytes.clear();
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (img.width <= 0 || img.height <= 0) return fail("the picture is empty");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return fail("libpng could not start");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail("libpng failed");
    }
    png_set_write_fn(png, &bytes, appendToString, noFlush);
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&img.rgb[size_t(y) * size_t(img.width) * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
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
    if (!problem.empty()) std::cerr << "screen PNG " << path << ": no text drawn: " << problem << "\n";
    return writePng(img, path, error);
}

}  // namespace koru
