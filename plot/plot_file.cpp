#include "plot/plot_file.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/png.h"
#include "plot/render.h"

namespace koru::plot {

namespace {

constexpr double kPdfPointsPerPixel = 0.6;

bool fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

}  // namespace

std::optional<PlotFormat> plotFormatOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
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
    if (*format == PlotFormat::png) return writePng(renderFigure(figure, width_px, height_px), path, error);

    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    const double scale = *format == PlotFormat::pdf ? kPdfPointsPerPixel : 1.0;
    cairo_surface_t* surface = *format == PlotFormat::pdf
                                   ? cairo_pdf_surface_create(tmp.c_str(), width_px * scale, height_px * scale)
                                   : cairo_svg_surface_create(tmp.c_str(), width_px, height_px);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    drawFigure(cr, figure, width_px, height_px);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::remove(tmp.c_str());
        return fail(error, path + ": cannot be written (" + cairo_status_to_string(status) + ")");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(tmp.c_str());
        return fail(error, path + ": cannot be written (" + reason + ")");
    }
    return true;
}

}  // namespace koru::plot
