// Drawing the interpreted printout pages with cairo: PNG pictures and PDF.
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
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

// A stroke of drawDots: the dots of one row from x0 to x1, closer than
// half a dot to each other.
struct DotRun {
    int y, x0, x1;
};

// The dots sorted by row, each once, joined into runs.
std::vector<DotRun> dotRuns(std::vector<Point> dots) {
    std::sort(dots.begin(), dots.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    dots.erase(std::unique(dots.begin(), dots.end(), [](Point a, Point b) { return a.x == b.x && a.y == b.y; }),
               dots.end());
    std::vector<DotRun> runs;
    size_t i = 0;
    while (i < dots.size()) {
        size_t j = i;
        while (j + 1 < dots.size() && dots[j + 1].y == dots[i].y && dots[j + 1].x - dots[j].x <= kDotSize / 2) ++j;
        runs.push_back({dots[i].y, dots[i].x, dots[j].x});
        i = j + 1;
    }
    return runs;
}

void strokeRuns(cairo_t* cr, const DotRun* first, const DotRun* last) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, kDotSize);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const DotRun* r = first; r != last; ++r) {
        cairo_move_to(cr, r->x0, r->y);
        cairo_line_to(cr, r->x1, r->y);
    }
    cairo_stroke(cr);
}

// Strokes the dots as round dots of kDotSize. Dots of one row closer than
// half a dot (the dense bit-image densities) are joined into one stroke,
// which looks the same and keeps the PDF small.
void drawDots(cairo_t* cr, std::vector<Point> dots) {
    const std::vector<DotRun> runs = dotRuns(std::move(dots));
    strokeRuns(cr, runs.data(), runs.data() + runs.size());
}

// drawDots onto a picture of `height` pixels at `scale` pixels a unit, a
// band of pixel rows at a time: each band is clipped to its rows and
// stroked with the runs that reach into it. A pixel's coverage depends
// only on the stroke outlines that cross its row, so the picture is the
// one a single stroke gives, while cairo holds the outlines of one band
// instead of a whole page of graph (tens of megabytes).
void drawDotsInBands(cairo_t* cr, std::vector<Point> dots, double scale, int height) {
    const std::vector<DotRun> runs = dotRuns(std::move(dots));
    constexpr int kBandRows = 8;  // cairo holds about 1 MB of outlines for a band of graph
    // Rows a run's outline (half a dot each side) and its antialiasing reach.
    const double reach = kDotSize / 2.0 + 2.0 / scale;
    size_t first = 0;
    for (int top = 0; top < height && first < runs.size(); top += kBandRows) {
        const int bottom = std::min(height, top + kBandRows);
        while (first < runs.size() && runs[first].y + reach < top / scale) ++first;
        size_t last = first;
        while (last < runs.size() && runs[last].y - reach < bottom / scale) ++last;
        if (last == first) continue;
        // The band's rows in pixels (a clip on whole pixels cuts no dot).
        cairo_matrix_t units;
        cairo_get_matrix(cr, &units);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, 0, top, 1e6, bottom - top);
        cairo_clip(cr);
        cairo_set_matrix(cr, &units);
        strokeRuns(cr, runs.data() + first, runs.data() + last);
        cairo_reset_clip(cr);
    }
}

// The characters of a picture: each character is drawn once for every
// sub-pixel position it takes (with the very strokes of drawDots, so the
// dots are the same) into a small coverage mask, which is then laid on the
// page at every place it is printed. A page of text costs a mask copy a
// character instead of a stroke of every dot.
class GlyphStamps {
public:
    GlyphStamps(const Font* font, double dpi) : font_(font), scale_(dpi / kUnitsPerInch) {}

    // Adds the character's dots to the coverage (A8) of the page, as black
    // dots over what is there.
    void stamp(const PrintedChar& c, unsigned char* data, int stride, int width, int height) {
        const double px = c.x * scale_, py = c.y * scale_;
        const double ix = std::floor(px), iy = std::floor(py);
        const Mask& m = mask(c.code, px - ix, py - iy);
        const int left = int(ix) - kMargin, top = int(iy) - kMargin;
        for (int y = 0; y < m.height; ++y) {
            const int row = top + y;
            if (row < 0 || row >= height) continue;
            uint8_t* out = data + size_t(row) * size_t(stride);
            const uint8_t* a = &m.alpha[size_t(y) * size_t(m.width)];
            for (int x = 0; x < m.width; ++x) {
                const int col = left + x;
                if (a[x] == 0 || col < 0 || col >= width) continue;
                out[col] = cover(out[col], a[x]);
            }
        }
    }

private:
    // Room around the cell for the round ends of the dots.
    static constexpr int kMargin = 2;
    struct Mask {
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;
    };
    const Font* font_;
    double scale_;
    std::map<std::tuple<uint8_t, long, long>, Mask> masks_;

    // Coverage a over coverage d, as cairo composites it (OVER).
    static uint8_t cover(uint8_t d, uint8_t a) {
        const uint32_t t = uint32_t(d) * (255u - a) + 128u;
        return uint8_t(a + ((t + (t >> 8)) >> 8));
    }

    const Mask& mask(uint8_t code, double fx, double fy) {
        const auto key = std::make_tuple(code, std::lround(fx * 1e6), std::lround(fy * 1e6));
        auto found = masks_.find(key);
        if (found != masks_.end()) return found->second;
        Mask m;
        m.width = int(std::ceil((kCharWidth + kDotSize) * scale_)) + 2 * kMargin + 1;
        m.height = int(std::ceil((kHeadHeight + kDotSize) * scale_)) + 2 * kMargin + 1;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, m.width, m.height);
        cairo_t* cr = cairo_create(surface);
        cairo_translate(cr, kMargin + fx, kMargin + fy);
        cairo_scale(cr, scale_, scale_);
        PrintedPage one;
        one.chars.push_back({0, 0, code});
        drawDots(cr, dotCentres(one, font_));
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        m.alpha.resize(size_t(m.width) * size_t(m.height));
        for (int y = 0; y < m.height; ++y)
            std::copy_n(data + size_t(y) * size_t(stride), m.width, &m.alpha[size_t(y) * size_t(m.width)]);
        cairo_surface_destroy(surface);
        return masks_.emplace(key, std::move(m)).first->second;
    }
};

// cairo's output stream into a string; the file is written whole at the end.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

namespace {

// How much of each pixel of a page is inked (0 white ... 255 black).
struct Coverage {
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> data;
};

Coverage renderCoverage(const PrintedPage& page, double dpi, GlyphStamps* stamps) {
    Coverage c;
    c.width = int(std::lround(kPaperWidth * dpi / kUnitsPerInch));
    c.height = int(std::lround(kPaperHeight * dpi / kUnitsPerInch));
    c.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, c.width);
    c.data.assign(size_t(c.stride) * size_t(c.height), 0);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(c.data.data(), CAIRO_FORMAT_A8, c.width, c.height, c.stride);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, dpi / kUnitsPerInch, dpi / kUnitsPerInch);
    drawDotsInBands(cr, dotCentres(page, nullptr), dpi / kUnitsPerInch, c.height);  // the bit images
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (stamps)
        for (const PrintedChar& ch : page.chars) stamps->stamp(ch, c.data.data(), c.stride, c.width, c.height);
    return c;
}

}  // namespace

RgbImage renderPrintedPage(const PrintedPage& page, double dpi, const Font* font) {
    GlyphStamps stamps(font, dpi);
    const Coverage c = renderCoverage(page, dpi, font ? &stamps : nullptr);
    RgbImage img;
    img.width = c.width;
    img.height = c.height;
    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* in = &c.data[size_t(y) * size_t(c.stride)];
        uint8_t* out = &img.rgb[size_t(y) * size_t(img.width) * 3];
        for (int x = 0; x < img.width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = uint8_t(255 - in[x]);
    }
    return img;
}

bool writePrintoutPngs(const std::vector<PrintedPage>& pages, const std::string& prefix, double dpi,
                       const Font* font, int firstNumber, std::vector<std::string>* written, std::string* error) {
    GlyphStamps stamps(font, dpi);  // shared by the pages
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string path = prefix + "-" + std::to_string(firstNumber + int(i)) + ".png";
        const Coverage c = renderCoverage(pages[i], dpi, font ? &stamps : nullptr);
        std::string bytes, why;
        if (!encodeGreyPng(c.width, c.height, c.data.data(), size_t(c.stride), true, bytes, &why)) {
            if (error) *error = "cannot write " + path + ": " + why;
            return false;
        }
        if (!writeFileAtomically(path, bytes, error)) return false;
        if (written) written->push_back(path);
    }
    return true;
}

namespace {

// The characters of a PDF page as the glyphs of a font of our own (a
// cairo user font, in the PDF a Type 3 font): each character's dots are
// described once, and a page of text is one run of glyphs, drawn the same
// as the dots but in time that grows with the text alone.
class PdfGlyphs {
public:
    explicit PdfGlyphs(const Font* font) : font_(font) {
        if (!font_) return;
        face_ = cairo_user_font_face_create();
        cairo_font_face_set_user_data(face_, &kFontKey, const_cast<Font*>(font_), nullptr);
        cairo_user_font_face_set_render_glyph_func(face_, renderGlyph);
    }
    ~PdfGlyphs() {
        if (face_) cairo_font_face_destroy(face_);
    }
    PdfGlyphs(const PdfGlyphs&) = delete;
    PdfGlyphs& operator=(const PdfGlyphs&) = delete;

    void draw(cairo_t* cr, const PrintedPage& page) {
        if (!face_ || page.chars.empty()) return;
        cairo_set_font_face(cr, face_);
        // One em is a character cell: glyph space is the cell in units / kCharWidth.
        cairo_set_font_size(cr, kCharWidth);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        std::vector<cairo_glyph_t> glyphs;
        glyphs.reserve(page.chars.size());
        for (const PrintedChar& c : page.chars) glyphs.push_back({c.code, double(c.x), double(c.y)});
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    }

private:
    static inline const cairo_user_data_key_t kFontKey{};
    const Font* font_;
    cairo_font_face_t* face_ = nullptr;

    static cairo_status_t renderGlyph(cairo_scaled_font_t* scaled, unsigned long glyph, cairo_t* cr,
                                      cairo_text_extents_t*) {
        const Font* font = static_cast<const Font*>(
            cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(scaled), &kFontKey));
        if (!font || glyph > 255) return CAIRO_STATUS_SUCCESS;
        cairo_scale(cr, 1.0 / kCharWidth, 1.0 / kCharWidth);
        PrintedPage one;
        one.chars.push_back({0, 0, uint8_t(glyph)});
        drawDots(cr, dotCentres(one, font));
        return CAIRO_STATUS_SUCCESS;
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

}  // namespace koru
