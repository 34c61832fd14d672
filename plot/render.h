// Drawing a figure with cairo. Sizes are in units of a 1200 x 800 picture
// and scale with the picture, so a figure looks the same at any size; text
// is DejaVu Sans (fonts-dejavu-core), chosen through fontconfig.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/png.h"
#include "plot/figure.h"
#include "plot/ticks.h"

namespace koru::plot {

struct Rect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, top, right, bottom
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Where a panel was drawn and how its data map onto the picture.
struct PanelGeometry {
    Rect frame;
    Scale xScale = Scale::linear, yScale = Scale::linear;
    AxisTicks x, y;
    // Picture coordinates of data coordinates (not a number where a log
    // axis gets a value <= 0).
    double toX(double v) const;
    double toY(double v) const;
};

enum class TextAnchor { start, middle, end };

// A text of the figure as it was placed: the point it is anchored at
// (horizontally by `anchor`, vertically on its baseline), turned by -90
// degrees about that point when `vertical`, and the box its glyphs cover.
// The renderer places marker and guide notes where their boxes meet no
// other text box.
struct TextItem {
    std::string text;
    double x = 0, baseline = 0;
    TextAnchor anchor = TextAnchor::start;
    bool vertical = false;
    double size = 14;
    bool bold = false;
    Color color;
    Rect box;
};

// Draws `figure` on `cr` over width x height units (the caller's surface,
// white background included) and returns the geometry of every panel.
// With `texts`, every text is also listed there; without `glyphs` the
// texts are listed only, not drawn (an SVG writes them as text elements).
std::vector<PanelGeometry> drawFigure(cairo_t* cr, const Figure& figure, double width, double height,
                                      std::vector<TextItem>* texts = nullptr, bool glyphs = true);

// The figure as an RGB picture of width x height pixels.
RgbImage renderFigure(const Figure& figure, int width_px, int height_px,
                      std::vector<PanelGeometry>* geometry = nullptr, std::vector<TextItem>* texts = nullptr);

// True when the two boxes share more than a point.
bool overlaps(const Rect& a, const Rect& b);

// Clips the segment (ax, ay) - (bx, by) to `r` (Liang-Barsky). False when
// nothing of it lies inside; the ends are moved onto the edges otherwise.
bool clipSegment(const Rect& r, double& ax, double& ay, double& bx, double& by);

}  // namespace koru::plot
