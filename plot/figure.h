// The figure model: plain structs that the figure builders fill and the
// renderer draws. A figure is a title and panels stacked from top to bottom;
// each panel has two axes, shaded bands, lines, markers and guide lines in
// data coordinates, and a legend made of the items that carry a label.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace koru::plot {

struct Color {
    double r = 0, g = 0, b = 0;
};

// The colours of successive series: distinct on screen and in grey print.
Color seriesColor(int index);

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kGrey{0.45, 0.45, 0.45};
inline constexpr Color kRed{0.80, 0.10, 0.10};

enum class Scale { linear, log };

struct Axis {
    std::string label;  // with its unit: "w (rad/s)", "|H| (dB)"
    Scale scale = Scale::linear;
    // Fixed ends; otherwise the data decide (rounded outward to ticks on a
    // linear axis, exactly the data on a log axis).
    std::optional<double> min, max;
    // Always include this value in the automatic range (0 on a Re/Im axis).
    std::optional<double> include;
    // Ticks at the multiples of this step (45 on a phase axis) instead of
    // the automatic 1, 2, 5 steps; linear axes only.
    std::optional<double> step;
};

enum class Dash { solid, dashed, dotted };

// A polyline. A point that is not finite (or not positive on a log axis)
// breaks the line.
struct Series {
    std::string label;  // legend entry; empty: not in the legend
    std::vector<double> x, y;
    Color color;
    double width = 2;  // at 800 pixels of height
    Dash dash = Dash::solid;
    bool arrows = false;  // arrowheads along the line, pointing to later points
};

// A shaded area between two curves over x.
struct Band {
    std::string label;
    std::vector<double> x, low, high;
    Color color;
    double opacity = 0.3;
};

// arrow: an arrowhead pointing from the panel's centre towards the point,
// its tip at the point, or at the panel's edge where the point lies beyond
// it (a root far outside the view).
enum class MarkerShape { cross, plus, circle, dot, square, arrow };

struct Marker {
    double x = 0, y = 0;
    MarkerShape shape = MarkerShape::dot;
    Color color;
    std::string label;  // legend entry (one per distinct label)
    std::string note;   // text written beside the marker
    double size = 6;    // at 800 pixels of height
};

// A line across the whole panel at x = at (vertical) or y = at.
struct Guide {
    bool vertical = true;
    double at = 0;
    Color color = kGrey;
    Dash dash = Dash::dashed;
    std::string note;  // written at the top (vertical) or right end
};

struct Panel {
    Axis x, y;
    std::vector<Band> bands;
    std::vector<Series> series;
    std::vector<Marker> markers;
    std::vector<Guide> guides;
    bool equalAspect = false;  // one unit is as long on x as on y (complex plane)
    double heightWeight = 1;   // share of the figure's height
    std::string note;          // a line of text under the panel's top edge
};

struct Figure {
    std::string title;
    std::vector<Panel> panels;
    // Panels share the x axis of the first: its range over all panels' data,
    // tick labels only under the bottom panel.
    bool sharedX = false;
    std::string footnote;  // small text at the bottom left (method, distribution)
};

// Builders that name the common fields in order and leave the rest at
// their defaults.
inline Axis axis(std::string label, Scale scale = Scale::linear) {
    Axis a;
    a.label = std::move(label);
    a.scale = scale;
    return a;
}

inline Series line(std::string label, std::vector<double> x, std::vector<double> y, Color color,
                   double width = 2, Dash dash = Dash::solid) {
    Series s;
    s.label = std::move(label);
    s.x = std::move(x);
    s.y = std::move(y);
    s.color = color;
    s.width = width;
    s.dash = dash;
    return s;
}

inline Band band(std::string label, std::vector<double> x, std::vector<double> low, std::vector<double> high,
                 Color color, double opacity = 0.3) {
    Band b;
    b.label = std::move(label);
    b.x = std::move(x);
    b.low = std::move(low);
    b.high = std::move(high);
    b.color = color;
    b.opacity = opacity;
    return b;
}

inline Marker marker(double x, double y, MarkerShape shape, Color color, std::string label = "",
                     std::string note = "", double size = 6) {
    Marker m;
    m.x = x;
    m.y = y;
    m.shape = shape;
    m.color = color;
    m.label = std::move(label);
    m.note = std::move(note);
    m.size = size;
    return m;
}

inline Guide guide(bool vertical, double at, Color color = kGrey, Dash dash = Dash::dashed, std::string note = "") {
    Guide g;
    g.vertical = vertical;
    g.at = at;
    g.color = color;
    g.dash = dash;
    g.note = std::move(note);
    return g;
}

}  // namespace koru::plot
