/*
 * Picks the format from the path, builds the whole picture in memory and hands the finished bytes
 * to writeOutputFile, so a drawing that fails never gets as far as the output. PNG is encoded from
 * a rendered image. SVG and PDF share one path through a cairo stream surface, but an SVG is drawn
 * without its texts, which are then spliced in as text elements from the list that drawFigure
 * fills.
 */
#include "plot/plot_file.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/output_file.h"
#include "platform/png.h"
#include "platform/text_case.h"
#include "plot/render.h"

namespace koru::plot {

namespace {

constexpr double kPdfPointsPerPixel = 0.6;

// Returning false lets a caller report and leave in one statement; a null error drops the message.
bool fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Works character by character, so the ampersand of an inserted &lt; is not escaped again. Quotes
// pass unchanged, because the result is placed between tags and not in an attribute.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The texts of a figure as SVG text elements, so that they can be edited,
// searched and set in another font: DejaVu Sans (the font the boxes were
// measured in) first.
std::string svgTexts(const std::vector<TextItem>& texts) {
    std::string out = "<g font-family=\"DejaVu Sans, Verdana, sans-serif\">\n";
    for (const TextItem& t : texts) {
        const char* anchor = t.anchor == TextAnchor::start ? "start" : t.anchor == TextAnchor::middle ? "middle" : "end";
        // Clamping comes before scaling, so the result stays within 0 to 255: 0.6 gives 153 and
        // 1.2 gives 255.
        auto channel = [](double c) { return std::to_string(int(std::lround(std::clamp(c, 0.0, 1.0) * 255))); };
        out += "<text x=\"" + number(t.x) + "\" y=\"" + number(t.baseline) + "\" font-size=\"" + number(t.size) +
               "\" text-anchor=\"" + anchor + "\" fill=\"rgb(" + channel(t.color.r) + "," + channel(t.color.g) + "," +
               channel(t.color.b) + ")\"";
        if (t.bold) out += " font-weight=\"bold\"";
        // The rotation is about the text's own anchor, so x and y keep their meaning for vertical
        // texts.
        if (t.vertical) out += " transform=\"rotate(-90 " + number(t.x) + " " + number(t.baseline) + ")\"";
        out += " xml:space=\"preserve\">" + escaped(t.text) + "</text>\n";
    }
    return out + "</g>\n";
}

}  // namespace

std::optional<PlotFormat> plotFormatOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: "out.d/plot" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    const std::string ext = lowerCase(path.substr(dot + 1));
    if (ext == "svg") return PlotFormat::svg;
    if (ext == "png") return PlotFormat::png;
    if (ext == "pdf") return PlotFormat::pdf;
    return std::nullopt;
}

bool writeFigure(const Figure& figure, const std::string& path, std::string* error, int width_px, int height_px) {
    const std::optional<PlotFormat> format = plotFormatOf(path);
    if (!format) return fail(error, path + ": a plot file must end in .svg, .png or .pdf");
    if (width_px < 16 || height_px < 16 || width_px > 20000 || height_px > 20000)
        return fail(error, path + ": the picture size must lie between 16 and 20000 pixels");
    if (*format == PlotFormat::png) {
        std::string bytes, why;
        if (!encodePng(renderFigure(figure, width_px, height_px), bytes, &why)) return fail(error, path + ": " + why);
        return writeOutputFile(path, bytes, stdout, error);
    }

    // SVG and PDF are made in memory and written by the one atomic writer.
    std::string bytes;
    // Cairo delivers the document in chunks through a plain function pointer, so the lambda
    // captures nothing and reaches the string through the closure. The string has to outlive the
    // surface.
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    const double scale = *format == PlotFormat::pdf ? kPdfPointsPerPixel : 1.0;
    cairo_surface_t* surface =
        *format == PlotFormat::pdf
            ? cairo_pdf_surface_create_for_stream(append, &bytes, width_px * scale, height_px * scale)
            : cairo_svg_surface_create_for_stream(append, &bytes, width_px, height_px);
    // SVG sizes in pixels (cairo's default unit is the point, which a
    // browser shows a third larger).
    if (*format == PlotFormat::svg) cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    // Lets drawFigure work in pixels for both formats: a width of 1200 becomes 720 points in a
    // PDF.
    cairo_scale(cr, scale, scale);
    // An SVG's texts are text elements, added after cairo's drawing (which
    // would write every glyph as an outline).
    const bool svg = *format == PlotFormat::svg;
    std::vector<TextItem> texts;
    // With glyphs switched off, the texts are still measured and listed, so an SVG gets the same
    // layout as a PDF.
    drawFigure(cr, figure, width_px, height_px, &texts, !svg);
    cairo_destroy(cr);
    // Finishing writes the rest of the document into the string. The status has to be read after
    // that and before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return fail(error, path + ": the picture cannot be drawn (" + cairo_status_to_string(status) + ")");
    if (svg) {
        // The last closing tag ends the document; inserting just before it puts the texts on top
        // of the drawing.
        const size_t end = bytes.rfind("</svg>");
        if (end == std::string::npos) return fail(error, path + ": the picture cannot be drawn (no SVG document)");
        bytes.insert(end, svgTexts(texts));
    }
    return writeOutputFile(path, bytes, stdout, error);
}

}  // namespace koru::plot
