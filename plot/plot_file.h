// Writing a figure to a file whose extension names the format: .svg, .png
// or .pdf (in any case). The picture is width x height pixels (PNG, SVG) or
// the same proportions at 0.6 points a pixel (PDF: 1200 x 800 becomes a
// 10 x 6.7 inch page). A regular file is replaced whole or not at all, a
// device is written directly (platform/output_file.h).
#pragma once

#include <optional>
#include <string>

#include "plot/figure.h"

namespace koru::plot {

enum class PlotFormat { svg, png, pdf };

// The format an extension asks for; nullopt for any other.
std::optional<PlotFormat> plotFormatOf(const std::string& path);

inline constexpr int kDefaultWidth_px = 1200;
inline constexpr int kDefaultHeight_px = 800;

// False with a reason naming the file when the extension is unknown or the
// file cannot be written.
bool writeFigure(const Figure& figure, const std::string& path, std::string* error = nullptr,
                 int width_px = kDefaultWidth_px, int height_px = kDefaultHeight_px);

}  // namespace koru::plot
