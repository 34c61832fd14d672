// Drawing the interpreted printout pages with cairo: PNG pictures and PDF.
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/escp_render.h"

namespace koru {

namespace {

using namespace escp;

struct Point {
    int x;  // centre of the dot, in units
    int y;
};

// The centres of every dot of the page: the bit-image dots and the dots of
// the characters (one font pixel a dot).
std::vector<Point> dotCentres(const PrintedPage& page, const Font* font) {
    std::vector<Point> v;
    v.reserve(page.dots.size() + page.chars.size() * 20);
    for (const PrintedDot& d : page.dots) v.push_back({d.x + kDotSize / 2, d.y + kDotSize / 2});
    if (font) {
        for (const PrintedChar& c : page.chars) {
            for (int row = 0; row < 8; ++row) {
                const uint8_t bits = font->row(c.code, row);
                for (int col = 0; col < 8; ++col)
                    if (bits & (0x80 >> col))
                        v.push_back({c.x + col * kFontDotPitch + kFontDotPitch / 2, c.y + row * kPinPitch + kDotSize / 2});
            }
        }
    }
    return v;
}

// Strokes the dots as round dots of kDotSize. Dots of one row closer than
// half a dot (the dense bit-image densities) are joined into one stroke,
// which looks the same and keeps the PDF small.
void drawDots(cairo_t* cr, std::vector<Point> dots) {
    std::sort(dots.begin(), dots.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    dots.erase(std::unique(dots.begin(), dots.end(), [](Point a, Point b) { return a.x == b.x && a.y == b.y; }),
               dots.end());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, kDotSize);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    size_t i = 0;
    while (i < dots.size()) {
        size_t j = i;
        while (j + 1 < dots.size() && dots[j + 1].y == dots[i].y && dots[j + 1].x - dots[j].x <= kDotSize / 2) ++j;
        cairo_move_to(cr, dots[i].x, dots[i].y);
        cairo_line_to(cr, dots[j].x, dots[j].y);
        i = j + 1;
    }
    cairo_stroke(cr);
}

// cairo's output stream into a string; the file is written whole at the end.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

RgbImage renderPrintedPage(const PrintedPage& page, double dpi, const Font* font) {
    RgbImage img;
    img.width = int(std::lround(kPaperWidth * dpi / kUnitsPerInch));
    img.height = int(std::lround(kPaperHeight * dpi / kUnitsPerInch));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.width, img.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, dpi / kUnitsPerInch, dpi / kUnitsPerInch);
    drawDots(cr, dotCentres(page, font));
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < img.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* out = &img.rgb[size_t(y) * size_t(img.width) * 3];
        for (int x = 0; x < img.width; ++x) {
            const uint32_t p = row[x];
            out[3 * x] = uint8_t(p >> 16);
            out[3 * x + 1] = uint8_t(p >> 8);
            out[3 * x + 2] = uint8_t(p);
        }
    }
    cairo_surface_destroy(surface);
    return img;
}

bool writePrintoutPngs(const std::vector<PrintedPage>& pages, const std::string& prefix, double dpi,
                       const Font* font, int firstNumber, std::vector<std::string>* written, std::string* error) {
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string path = prefix + "-" + std::to_string(firstNumber + int(i)) + ".png";
        if (!writePng(renderPrintedPage(pages[i], dpi, font), path, error)) return false;
        if (written) written->push_back(path);
    }
    return true;
}

namespace {

// The characters of a PDF page: each glyph is recorded once as a small
// picture of its dots and placed at every position it is printed, which
// keeps the file small (a form used again, not its dots drawn anew).
class PdfGlyphs {
public:
    explicit PdfGlyphs(const Font* font) : font_(font) { glyphs_.fill(nullptr); }
    ~PdfGlyphs() {
        for (cairo_surface_t* g : glyphs_)
            if (g) cairo_surface_destroy(g);
    }
    void draw(cairo_t* cr, const PrintedPage& page) {
        if (!font_) return;
        for (const PrintedChar& c : page.chars) {
            cairo_surface_t* g = glyph(c.code);
            cairo_save(cr);
            cairo_translate(cr, c.x, c.y);
            cairo_set_source_surface(cr, g, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }

private:
    const Font* font_;
    std::array<cairo_surface_t*, 256> glyphs_;

    cairo_surface_t* glyph(uint8_t code) {
        if (glyphs_[code]) return glyphs_[code];
        const cairo_rectangle_t extents = {-kDotSize, -kDotSize, kCharWidth + 2.0 * kDotSize, kHeadHeight + 2.0 * kDotSize};
        cairo_surface_t* g = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        cairo_t* gc = cairo_create(g);
        PrintedPage one;
        one.chars.push_back({0, 0, code});
        drawDots(gc, dotCentres(one, font_));
        cairo_destroy(gc);
        glyphs_[code] = g;
        return g;
    }
};

}  // namespace

bool writePrintoutPdf(const std::vector<PrintedPage>& pages, const std::string& path, const Font* font,
                      std::string* error) {
    std::string bytes;
    const double points = 72.0;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        appendToString, &bytes, kPaperWidth * points / kUnitsPerInch, kPaperHeight * points / kUnitsPerInch);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "KORU printer");
    cairo_t* cr = cairo_create(surface);
    const PrintedPage blank;
    const size_t count = std::max<size_t>(pages.size(), 1);
    PdfGlyphs glyphs(font);
    for (size_t i = 0; i < count; ++i) {
        const PrintedPage& page = pages.empty() ? blank : pages[i];
        cairo_save(cr);
        cairo_scale(cr, points / kUnitsPerInch, points / kUnitsPerInch);
        drawDots(cr, dotCentres(page, nullptr));  // the bit images
        glyphs.draw(cr, page);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

const Font* printerFont(std::string* problem) {
    const Font* font = systemFont(8);
    if (!font && problem) *problem = systemFontProblem(8);
    return font;
}

}  // namespace koru
