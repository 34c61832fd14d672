/*
 * Draws a figure on a cairo context and returns the geometry of its panels. The order matters:
 * data ranges choose the ticks, the width of the tick labels sets the left margin, the margins set
 * the frames, and only then can values be mapped to pixels. Texts go through one TextSink, whose
 * growing list of boxes keeps later notes off earlier texts. Sizes are multiplied by u, which is 1
 * for a picture of 1200 x 800. The image version draws the same way on a memory surface and copies
 * the pixels out.
 */
#include "plot/render.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace koru::plot {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// The text boxes are measured in this font, and the SVG writer names it first in its font list.
// Changing one without the other would let the texts drift from their boxes.
constexpr const char* kFontFamily = "DejaVu Sans";

// Values that the axis cannot show become not-a-number. That passes on through toX and toY, and it
// is how a line breaks at a zero on a log axis.
double axisValue(Scale s, double v) {
    if (s == Scale::log) return v > 0 && std::isfinite(v) ? std::log10(v) : kNan;
    return std::isfinite(v) ? v : kNan;
}

void setColor(cairo_t* cr, Color c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The dash pattern stays set on the context until it is changed, so the solid case has to clear it
// explicitly.
void setDash(cairo_t* cr, Dash d, double u) {
    if (d == Dash::dashed) {
        const double pattern[] = {8 * u, 5 * u};
        cairo_set_dash(cr, pattern, 2, 0);
    } else if (d == Dash::dotted) {
        const double pattern[] = {1.5 * u, 4 * u};
        cairo_set_dash(cr, pattern, 2, 0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

enum class HAlign { left, centre, right };
enum class VAlign { top, middle, baseline, bottom };

struct TextStyle {
    double size = 14;
    bool bold = false;
    Color color = kBlack;
};

void selectFont(cairo_t* cr, const TextStyle& s) {
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           s.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, s.size);
}

// Uses the advance and not the ink width, so the spacing around the letters is part of the room
// that is kept.
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& s) {
    selectFont(cr, s);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// Where the texts of a figure go: each text is listed with the box of its
// glyphs, and drawn unless the figure's texts are written apart (SVG).
struct TextSink {
    cairo_t* cr;
    bool glyphs = true;
    // Texts in the order they were placed, both a record for the caller and the obstacles for the
    // notes that follow.
    std::vector<TextItem> items;
    std::vector<Rect> reserved;  // legend boxes

    // Compares the box with everything placed so far, so the answer depends on the order in which
    // texts are drawn. Boxes that merely touch do not block each other.
    bool free(const Rect& box) const {
        for (const TextItem& t : items)
            if (overlaps(t.box, box)) return false;
        for (const Rect& r : reserved)
            if (overlaps(r, box)) return false;
        return true;
    }
};

// The text anchored at (x, y) as it would be placed; rotated by -90
// degrees when `vertical`.
// The offsets from the anchor to the start of the baseline in text space.
struct PlacedText : TextItem {
    // Needed only while drawing; the listed TextItem does not carry them.
    double dx = 0, dy = 0;
};

PlacedText layoutText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& s, HAlign h,
                      VAlign v, bool vertical) {
    selectFont(cr, s);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double dx = h == HAlign::left ? 0 : h == HAlign::centre ? -e.x_advance / 2 : -e.x_advance;
    double dy = 0;
    // The offsets come from the font's ascent and descent and not from the ink of this text, so
    // labels with different letters share one baseline. With y growing downwards, a positive
    // offset puts the baseline below the anchor.
    switch (v) {
        case VAlign::top: dy = fe.ascent * 0.8; break;
        case VAlign::middle: dy = fe.ascent * 0.35; break;
        case VAlign::baseline: dy = 0; break;
        case VAlign::bottom: dy = -fe.descent * 0.5; break;
    }
    PlacedText t;
    t.text = text;
    t.size = s.size;
    t.bold = s.bold;
    t.color = s.color;
    t.vertical = vertical;
    t.anchor = h == HAlign::left ? TextAnchor::start : h == HAlign::centre ? TextAnchor::middle : TextAnchor::end;
    // Ink box in text space, relative to the anchor point.
    const double ax0 = dx + e.x_bearing, ax1 = ax0 + e.width, ay0 = dy + e.y_bearing, ay1 = ay0 + e.height;
    t.dx = dx;
    t.dy = dy;
    if (vertical) {
        // Text space (a, b) lands on (x + b, y - a): the text runs upwards.
        t.box = {x + ay0, y - ax1, x + ay1, y - ax0};
        // After the quarter turn the baseline is a vertical line, so the offset dy moves it
        // sideways. Together with the baseline value this is the point that an SVG text is rotated
        // about.
        t.x = x + dy;
        t.baseline = y;
    } else {
        t.box = {x + ax0, y + ay0, x + ax1, y + ay1};
        t.x = x;
        t.baseline = y + dy;
    }
    return t;
}

// Writes text anchored at (x, y); rotated by -90 degrees when `vertical`.
// Returns the box of its glyphs (empty text: nothing, an empty box).
Rect drawText(TextSink& sink, const std::string& text, double x, double y, const TextStyle& s, HAlign h, VAlign v,
              bool vertical = false) {
    // An empty text is not listed, so it can block no note.
    if (text.empty()) return {x, y, x, y};
    const PlacedText t = layoutText(sink.cr, text, x, y, s, h, v, vertical);
    // Without glyphs the text is still measured and listed, which keeps the placement of all later
    // notes the same.
    if (sink.glyphs) {
        cairo_t* cr = sink.cr;
        selectFont(cr, s);
        // The translation and rotation must not reach the next drawing call.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        if (vertical) cairo_rotate(cr, -M_PI / 2);
        cairo_move_to(cr, t.dx, t.dy);
        setColor(cr, s.color);
        cairo_show_text(cr, text.c_str());
        // cairo_restore does not bring back the path, and cairo_show_text leaves a current point
        // behind. Clearing it keeps a later shape from starting there.
        cairo_new_path(cr);
        cairo_restore(cr);
    }
    // Copying into the list keeps only the TextItem part of the placed text.
    sink.items.push_back(t);
    return t.box;
}

// A place for a note: its anchor point and alignment.
struct Spot {
    double x, y;
    HAlign h;
    VAlign v;
};

// Writes a note at the first of the spots where its box lies inside
// `bounds` and meets no text placed before (the first spot when none does).
void placeNote(TextSink& sink, const std::string& text, const std::vector<Spot>& spots, const TextStyle& s,
               const Rect& bounds) {
    if (text.empty() || spots.empty()) return;
    for (const Spot& p : spots) {
        // A trial layout that draws and records nothing; drawText repeats it once a spot is
        // accepted.
        const Rect box = layoutText(sink.cr, text, p.x, p.y, s, p.h, p.v, false).box;
        if (box.x0 >= bounds.x0 && box.x1 <= bounds.x1 && box.y0 >= bounds.y0 && box.y1 <= bounds.y1 && sink.free(box)) {
            drawText(sink, text, p.x, p.y, s, p.h, p.v);
            return;
        }
    }
    // An overlapping note is preferred to a missing one.
    drawText(sink, text, spots[0].x, spots[0].y, s, spots[0].h, spots[0].v);
}

// The spots around a marker of radius r: the four diagonal corners, then
// the same farther out.
std::vector<Spot> spotsAround(double x, double y, double r) {
    std::vector<Spot> v;
    // Each ring offers the four corners and then the places above and below. With r = 10 the rings
    // lie at 10, 22 and 36. The order is the order of preference, since placeNote takes the first
    // one that fits.
    for (double f : {1.0, 2.2, 3.6}) {
        const double d = r * f;
        v.push_back({x + d, y - d, HAlign::left, VAlign::bottom});
        v.push_back({x + d, y + d, HAlign::left, VAlign::top});
        v.push_back({x - d, y - d, HAlign::right, VAlign::bottom});
        v.push_back({x - d, y + d, HAlign::right, VAlign::top});
        v.push_back({x, y - d, HAlign::centre, VAlign::bottom});
        v.push_back({x, y + d * 1.3, HAlign::centre, VAlign::top});
    }
    return v;
}

struct Range {
    // Starts the wrong way round, so the first finite value sets both ends and a range without
    // values is recognised as empty.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v) {
        if (!std::isfinite(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool empty() const { return !(lo <= hi); }
};

void addX(Range& r, Scale s, double v) {
    // A zero or negative value has no place on a log axis and must not stretch its range; the
    // negated test rejects not-a-number too.
    if (s == Scale::log && !(v > 0)) return;
    r.add(v);
}

Range dataX(const Panel& p) {
    // An x counts only where the matching y is finite, so a gap in a curve does not widen the
    // axis. Vertical guides are not counted: one outside the data stays out of view.
    Range r;
    const Scale s = p.x.scale;
    for (const Series& ser : p.series)
        for (size_t i = 0; i < ser.x.size() && i < ser.y.size(); ++i)
            if (std::isfinite(ser.y[i])) addX(r, s, ser.x[i]);
    for (const Band& b : p.bands)
        for (double x : b.x) addX(r, s, x);
    for (const Marker& m : p.markers) addX(r, s, m.x);
    return r;
}

Range dataY(const Panel& p, Range xRange) {
    Range r;
    const Scale s = p.y.scale;
    // Only points within the shown x range shape the y axis, so zooming in x also fits y to what
    // is visible. An empty x range lets everything count.
    auto inX = [&](double x) { return xRange.empty() || (x >= xRange.lo && x <= xRange.hi); };
    for (const Series& ser : p.series)
        for (size_t i = 0; i < ser.x.size() && i < ser.y.size(); ++i)
            if (inX(ser.x[i])) addX(r, s, ser.y[i]);
    for (const Band& b : p.bands)
        for (size_t i = 0; i < b.x.size(); ++i) {
            if (!inX(b.x[i])) continue;
            if (i < b.low.size()) addX(r, s, b.low[i]);
            if (i < b.high.size()) addX(r, s, b.high[i]);
        }
    for (const Marker& m : p.markers) addX(r, s, m.y);
    for (const Guide& g : p.guides)
        if (!g.vertical) addX(r, s, g.at);
    return r;
}

// The shown range of an axis: fixed ends, else the data (with `include`).
AxisTicks chooseTicks(const Axis& given, Range data, bool snap) {
    // Fixed ends that show nothing (equal, the wrong way round, <= 0 on a
    // log axis) are left to the data.
    Axis a = given;
    auto usable = [&](const std::optional<double>& v) {
        return v && std::isfinite(*v) && (a.scale == Scale::linear || *v > 0);
    };
    if (!usable(a.min)) a.min.reset();
    if (!usable(a.max)) a.max.reset();
    if (a.min && a.max && !(*a.min < *a.max)) a.min.reset(), a.max.reset();
    // Widens the data only, so it cannot move an end that is fixed.
    if (a.include) addX(data, a.scale, *a.include);
    double lo = a.min ? *a.min : data.lo;
    double hi = a.max ? *a.max : data.hi;
    // Without data the axis runs from 0 to 10, or from 1 to 10 if logarithmic. A single fixed end
    // sets the other: a minimum of 5 gives 5 to 6 on a linear axis and 5 to 50 on a log axis.
    if (data.empty() && !(a.min && a.max)) {
        lo = a.scale == Scale::log ? 1 : 0;
        hi = 10;
        if (a.min) lo = *a.min, hi = a.scale == Scale::log ? lo * 10 : lo + 1;
        if (a.max) hi = *a.max, lo = a.scale == Scale::log ? hi / 10 : hi - 1;
    }
    // Snapping moves the ends to round values, which must not happen when both were asked for.
    const bool fixed = a.min && a.max;
    AxisTicks t = a.step && a.scale == Scale::linear ? steppedTicks(lo, hi, *a.step, snap && !fixed)
                                                     : axisTicks(a.scale, lo, hi, snap && !fixed);
    // One fixed end with data beyond it: the ticks' range decides.
    if (a.min && *a.min < t.max) t.min = *a.min;
    if (a.max && *a.max > t.min) t.max = *a.max;
    // Moving an end inwards can leave ticks outside the range; they would be drawn beyond the
    // frame.
    std::erase_if(t.ticks, [&](const Tick& k) { return k.value < t.min || k.value > t.max; });
    return t;
}

// Widens the ranges of an equal-aspect panel so that one unit has the same
// length on both axes, each around its centre.
void equalise(PanelGeometry& g) {
    const double w = g.frame.x1 - g.frame.x0, h = g.frame.y1 - g.frame.y0;
    const double xr = g.x.max - g.x.min, yr = g.y.max - g.y.min;
    // The axis that needs more units per pixel decides, so nothing is cut off. Two units on both
    // axes in a frame of 600 x 300 need 1/300 and 1/150; the larger one wins, and x widens to 4
    // units while y stays at 2.
    const double perPixel = std::max(xr / w, yr / h);
    const double xc = (g.x.max + g.x.min) / 2, yc = (g.y.max + g.y.min) / 2;
    // The ranges are not snapped, since rounding the two axes separately would make their scales
    // differ again.
    g.x = linearTicks(xc - perPixel * w / 2, xc + perPixel * w / 2, false);
    // The last argument follows the shape of the frame: 8 for a square one, 5 for one half as high
    // as it is wide.
    g.y = linearTicks(yc - perPixel * h / 2, yc + perPixel * h / 2, false, int(std::lround(6 * h / w)) + 2);
}

// Points of a line in picture coordinates, not-a-number where it breaks.
struct Pt {
    double x, y;
};

std::vector<Pt> toPicture(const PanelGeometry& g, const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<Pt> v;
    const size_t n = std::min(x.size(), y.size());
    v.reserve(n);
    // Values that cannot be shown stay in the list as points that are not numbers, so breaks keep
    // their position.
    for (size_t i = 0; i < n; ++i) v.push_back({g.toX(x[i]), g.toY(y[i])});
    return v;
}

bool finitePt(Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The visible pieces of a polyline: clipped to `r`, split where it breaks
// or leaves the rectangle.
std::vector<std::vector<Pt>> visiblePieces(const std::vector<Pt>& pts, const Rect& r) {
    std::vector<std::vector<Pt>> pieces;
    std::vector<Pt> cur;
    // A piece of a single point has no length to draw and is dropped.
    auto flush = [&] {
        if (cur.size() >= 2) pieces.push_back(cur);
        cur.clear();
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Pt a = pts[i], b = pts[i + 1];
        if (!finitePt(a) || !finitePt(b)) {
            flush();
            continue;
        }
        // clipSegment overwrites its arguments, so the start is kept to see whether it was moved.
        const Pt a0 = a;
        if (!clipSegment(r, a.x, a.y, b.x, b.y)) {
            flush();
            continue;
        }
        const bool startMoved = a.x != a0.x || a.y != a0.y;
        // A moved start means the line came in from outside, so a new piece begins at the edge.
        // Otherwise the start is already the last point of the current piece and is not added
        // again.
        if (startMoved || cur.empty()) {
            flush();
            cur.push_back(a);
        }
        cur.push_back(b);
        const bool endMoved = b.x != pts[i + 1].x || b.y != pts[i + 1].y;
        // A moved end means the line leaves here. With an edge at x = 15, the points 0, 10 and 20
        // on a level line give one piece: 0, 10, 15.
        if (endMoved) flush();
    }
    flush();
    return pieces;
}

void strokePieces(cairo_t* cr, const std::vector<std::vector<Pt>>& pieces) {
    // Relies on visiblePieces, which hands over pieces of at least two points, so the first index
    // exists.
    for (const auto& piece : pieces) {
        cairo_move_to(cr, piece[0].x, piece[0].y);
        for (size_t i = 1; i < piece.size(); ++i) cairo_line_to(cr, piece[i].x, piece[i].y);
    }
    cairo_stroke(cr);
}

void arrowhead(cairo_t* cr, Pt tip, double dx, double dy, double u) {
    const double len = std::hypot(dx, dy);
    // A direction of zero length cannot be normalised, and nothing is drawn.
    if (!(len > 0)) return;
    dx /= len;
    dy /= len;
    const double l = 13 * u, w = 5.5 * u;
    // The two rear corners lie l behind the tip and w to either side. Pointing right from (0, 0)
    // at u = 1 they are (-13, -5.5) and (-13, 5.5).
    cairo_move_to(cr, tip.x, tip.y);
    cairo_line_to(cr, tip.x - l * dx + w * dy, tip.y - l * dy - w * dx);
    cairo_line_to(cr, tip.x - l * dx - w * dy, tip.y - l * dy + w * dx);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Arrowheads spread evenly along the visible length of a line.
void drawArrows(cairo_t* cr, const std::vector<std::vector<Pt>>& pieces, double u) {
    double total = 0;
    for (const auto& p : pieces)
        for (size_t i = 1; i < p.size(); ++i) total += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    // A line this short would be hidden by its own arrowhead.
    if (total < 40 * u) return;
    // About one arrow per 220 units of visible length, from one to six: a length of 1100 gives
    // five.
    const int n = std::clamp(int(std::lround(total / (220 * u))), 1, 6);
    int placed = 0;
    double walked = 0;
    for (const auto& p : pieces)
        for (size_t i = 1; i < p.size() && placed < n; ++i) {
            const double seg = std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
            // Each arrow sits in the middle of its equal share of the length. With 1100 units and
            // five arrows the targets are 110, 330, 550, 770 and 990. It is a loop and not a test,
            // because one long segment can hold several targets.
            while (placed < n && walked + seg >= (placed + 0.5) * total / n) {
                // Repeated points give a segment of no length, and the division below needs a
                // positive one.
                if (seg <= 0) break;
                const double f = ((placed + 0.5) * total / n - walked) / seg;
                const Pt at{p[i - 1].x + f * (p[i].x - p[i - 1].x), p[i - 1].y + f * (p[i].y - p[i - 1].y)};
                arrowhead(cr, at, p[i].x - p[i - 1].x, p[i].y - p[i - 1].y, u);
                ++placed;
            }
            // Adds up across pieces, so the hidden stretches between them do not count towards the
            // spacing.
            walked += seg;
        }
}

// Only builds the path; the caller decides between filling and stroking.
void markerPath(cairo_t* cr, MarkerShape shape, double x, double y, double r) {
    switch (shape) {
        case MarkerShape::cross:
            cairo_move_to(cr, x - r, y - r);
            cairo_line_to(cr, x + r, y + r);
            cairo_move_to(cr, x - r, y + r);
            cairo_line_to(cr, x + r, y - r);
            break;
        case MarkerShape::plus:
            cairo_move_to(cr, x - r, y);
            cairo_line_to(cr, x + r, y);
            cairo_move_to(cr, x, y - r);
            cairo_line_to(cr, x, y + r);
            break;
        case MarkerShape::circle:
        case MarkerShape::dot:
            // Keeps cairo from joining an earlier current point to the start of the circle.
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            break;
        case MarkerShape::square: cairo_rectangle(cr, x - r, y - r, 2 * r, 2 * r); break;
        case MarkerShape::arrow: break;  // drawn by drawMarker
    }
}

// Where a marker is drawn in the picture: its point, or for an arrow whose
// point lies beyond the frame the place where the ray from the frame's
// centre to the point leaves the frame (a little inside). Not a number
// where a log axis cannot show it.
Pt markerPoint(const PanelGeometry& g, const Marker& m, double u) {
    Pt p{g.toX(m.x), g.toY(m.y)};
    // Other shapes outside the frame keep their true place, and the callers then leave them out.
    if (m.shape != MarkerShape::arrow || !finitePt(p) || g.frame.contains(p.x, p.y)) return p;
    const double cx = (g.frame.x0 + g.frame.x1) / 2, cy = (g.frame.y0 + g.frame.y1) / 2;
    const double hx = (g.frame.x1 - g.frame.x0) / 2 - 8 * u, hy = (g.frame.y1 - g.frame.y0) / 2 - 8 * u;
    const double dx = p.x - cx, dy = p.y - cy;
    // The nearer edge along the ray decides. With hx = 392 and hy = 292, a point 1000 to the right
    // and 292 down gives t = 0.392 and lands at 392 and 114 from the centre. Infinity stands in
    // where the ray runs along one axis, and the ray has some length, since the centre itself lies
    // inside the frame.
    const double t = std::min(dx != 0 ? hx / std::fabs(dx) : INFINITY, dy != 0 ? hy / std::fabs(dy) : INFINITY);
    return {cx + t * dx, cy + t * dy};
}

// The legend passes no centre, so an arrow in it points away from the picture's top left corner.
void drawMarker(cairo_t* cr, const Marker& m, double x, double y, double u, Pt centre = {0, 0}) {
    const double r = m.size * u;
    setColor(cr, m.color);
    // The lines drawn before may have left a dash pattern on the context.
    setDash(cr, Dash::solid, u);
    cairo_set_line_width(cr, 2 * u);
    if (m.shape == MarkerShape::arrow) {
        // A shaft of two radii behind the head, pointing away from the centre.
        double dx = x - centre.x, dy = y - centre.y;
        const double len = std::hypot(dx, dy);
        if (!(len > 0)) dx = 1, dy = 0;
        else dx /= len, dy /= len;
        cairo_move_to(cr, x - 3 * r * dx, y - 3 * r * dy);
        cairo_line_to(cr, x - r * dx, y - r * dy);
        cairo_stroke(cr);
        // A marker of size 6 gets a head as large as those on the lines; other sizes scale with
        // it.
        arrowhead(cr, {x, y}, dx, dy, u * m.size / 6);
        return;
    }
    markerPath(cr, m.shape, x, y, r);
    if (m.shape == MarkerShape::dot || m.shape == MarkerShape::square)
        cairo_fill(cr);
    else
        cairo_stroke(cr);
}

// A shaded band: one polygon for every run of points where x and both
// curves are numbers; an infinite curve is drawn at the edge of the panel.
void drawBand(cairo_t* cr, const PanelGeometry& g, const Band& b) {
    // Far enough outside the frame that the clip hides the polygon's edge there.
    const double far = 50;
    auto picY = [&](double v) {
        if (v == -std::numeric_limits<double>::infinity()) return g.yScale == Scale::log ? g.frame.y1 + far : g.frame.y1 + far;
        if (v == std::numeric_limits<double>::infinity()) return g.frame.y0 - far;
        // A lower curve that reaches 0 on a log axis runs off the bottom instead of breaking the
        // band.
        if (g.yScale == Scale::log && v <= 0) return g.frame.y1 + far;
        const double y = g.toY(v);
        // Very steep values are held within 1000 pixels of the frame, so cairo is not given huge
        // coordinates.
        return std::isfinite(y) ? std::clamp(y, g.frame.y0 - 1000, g.frame.y1 + 1000) : kNan;
    };
    const size_t n = std::min({b.x.size(), b.low.size(), b.high.size()});
    size_t i = 0;
    setColor(cr, b.color, b.opacity);
    while (i < n) {
        std::vector<Pt> top, bottom;
        for (; i < n; ++i) {
            double x = g.toX(b.x[i]);
            const double lo = picY(b.low[i]), hi = picY(b.high[i]);
            // One unusable point ends the polygon, and the next pass of the outer loop starts a
            // new one behind it.
            if (!std::isfinite(x) || std::isnan(lo) || std::isnan(hi)) break;
            x = std::clamp(x, g.frame.x0 - 1000, g.frame.x1 + 1000);
            top.push_back({x, hi});
            bottom.push_back({x, lo});
        }
        // Steps over the point that ended the run; without this the outer loop would stop at it
        // forever.
        ++i;
        if (top.size() < 2) continue;
        cairo_move_to(cr, top[0].x, top[0].y);
        for (size_t k = 1; k < top.size(); ++k) cairo_line_to(cr, top[k].x, top[k].y);
        // The outline goes along the upper curve and back along the lower one, which makes a
        // closed shape.
        for (size_t k = bottom.size(); k-- > 0;) cairo_line_to(cr, bottom[k].x, bottom[k].y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

struct LegendEntry {
    // The kind tells which fields matter: dash for a line, opacity for a band, shape for a marker.
    enum Kind { line, band, marker } kind;
    std::string label;
    Color color;
    Dash dash = Dash::solid;
    double opacity = 1;
    MarkerShape shape = MarkerShape::dot;
};

// Two lines with the same points: the later one lies hidden under the
// earlier one.
bool sameLine(const Series& a, const Series& b) {
    // Lines without points are not treated as equal, so each keeps its own legend entry.
    if (a.x.size() != b.x.size() || a.y.size() != b.y.size() || a.x.empty()) return false;
    // Two breaks at the same index match, and numbers may differ by a relative 1e-12, which
    // absorbs rounding between two ways of computing the same curve.
    auto close = [](double u, double v) {
        return (std::isnan(u) && std::isnan(v)) || std::fabs(u - v) <= 1e-12 * std::max(std::fabs(u), std::fabs(v));
    };
    for (size_t i = 0; i < a.x.size(); ++i)
        if (!close(a.x[i], b.x[i]) || (i < a.y.size() && !close(a.y[i], b.y[i]))) return false;
    return true;
}

// The legend's entries: a line hidden exactly under an earlier one joins
// its entry ("L2 = L4") instead of pointing at nothing; markers only where
// one of them is in view.
std::vector<LegendEntry> legendEntries(const Panel& p, const PanelGeometry& g, double u) {
    std::vector<LegendEntry> v;
    for (const Band& b : p.bands)
        if (!b.label.empty()) v.push_back({LegendEntry::band, b.label, b.color, Dash::solid, b.opacity});
    // These two run in parallel: the distinct lines seen so far and the position of each one's
    // entry. Positions differ from the line count because bands come first: after two bands the
    // first line has entry 2.
    std::vector<const Series*> drawn;
    std::vector<size_t> entryOf;
    for (const Series& s : p.series) {
        if (s.label.empty()) continue;
        // The size of the list stands for "no match yet" and also ends the search at the first
        // match.
        size_t under = drawn.size();
        for (size_t i = 0; i < drawn.size() && under == drawn.size(); ++i)
            if (sameLine(*drawn[i], s)) under = i;
        if (under < drawn.size()) {
            v[entryOf[under]].label += " = " + s.label;
            continue;
        }
        drawn.push_back(&s);
        entryOf.push_back(v.size());
        v.push_back({LegendEntry::line, s.label, s.color, s.dash});
    }
    for (const Marker& m : p.markers) {
        if (m.label.empty()) continue;
        // Markers that share a label share an entry, which takes the colour and shape of the first
        // of them.
        const bool seen = std::any_of(v.begin(), v.end(), [&](const LegendEntry& e) {
            return e.kind == LegendEntry::marker && e.label == m.label;
        });
        // Looks at all markers with this label, so the entry appears even if the first one is out
        // of view. The point is the drawn one, so an arrow moved to the edge counts as visible.
        const bool inView = std::any_of(p.markers.begin(), p.markers.end(), [&](const Marker& o) {
            const Pt at = markerPoint(g, o, u);
            return o.label == m.label && g.frame.contains(at.x, at.y);
        });
        if (!seen && inView) v.push_back({LegendEntry::marker, m.label, m.color, Dash::solid, 1, m.shape});
    }
    return v;
}

struct LegendLayout {
    std::vector<LegendEntry> entries;
    Rect box;
};

// The legend goes into the corner of the panel that hides the fewest
// points of the lines and markers and no text (top right first on a tie).
std::optional<LegendLayout> placeLegend(TextSink& sink, const PanelGeometry& g, const Panel& p, double u) {
    cairo_t* cr = sink.cr;
    std::vector<LegendEntry> entries = legendEntries(p, g, u);
    if (entries.empty()) return std::nullopt;
    const TextStyle style{14 * u};
    // drawLegend repeats these sizes and the text style. They have to change together, or the rows
    // no longer fit the box measured here.
    const double row = 21 * u, pad = 9 * u, swatch = 30 * u, gap = 8 * u;
    double textW = 0;
    for (const LegendEntry& e : entries) textW = std::max(textW, textWidth(cr, e.label, style));
    const double w = pad * 2 + swatch + gap + textW, h = pad * 2 + row * double(entries.size()) - 4 * u;
    const double inset = 10 * u;
    const Rect corners[] = {
        {g.frame.x1 - inset - w, g.frame.y0 + inset, g.frame.x1 - inset, g.frame.y0 + inset + h},
        {g.frame.x0 + inset, g.frame.y0 + inset, g.frame.x0 + inset + w, g.frame.y0 + inset + h},
        {g.frame.x1 - inset - w, g.frame.y1 - inset - h, g.frame.x1 - inset, g.frame.y1 - inset},
        {g.frame.x0 + inset, g.frame.y1 - inset - h, g.frame.x0 + inset + w, g.frame.y1 - inset},
    };
    int best = 0;
    long bestScore = -1;
    for (int c = 0; c < 4; ++c) {
        // The score is the cost of hiding what lies under the corner: 1 for a line point, segment
        // midpoint or band sample, 20 for a marker, and 100000 for a text or another legend, which
        // outweighs the data in an ordinary plot.
        long score = 0;
        for (const Series& s : p.series) {
            const std::vector<Pt> pts = toPicture(g, s.x, s.y);
            for (size_t i = 0; i < pts.size(); ++i) {
                if (finitePt(pts[i]) && corners[c].contains(pts[i].x, pts[i].y)) ++score;
                // Long segments crossing the box count by their midpoint too.
                if (i + 1 < pts.size() && finitePt(pts[i + 1])) {
                    const Pt mid{(pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2};
                    if (corners[c].contains(mid.x, mid.y)) ++score;
                }
            }
        }
        for (const Band& b : p.bands)
            for (size_t i = 0; i < b.x.size() && i < b.high.size() && i < b.low.size(); ++i) {
                const double x = g.toX(b.x[i]);
                // The whole height between the two curves is compared with the box, because a wide
                // band can cover it without either edge running through it.
                const double y0 = g.toY(b.high[i]), y1 = g.toY(b.low[i]);
                if (x >= corners[c].x0 && x <= corners[c].x1 && std::isfinite(y0) && std::isfinite(y1) &&
                    std::max(y0, y1) >= corners[c].y0 && std::min(y0, y1) <= corners[c].y1)
                    score += 1;
            }
        for (const Marker& m : p.markers)
            if (corners[c].contains(g.toX(m.x), g.toY(m.y))) score += 20;
        if (!sink.free(corners[c])) score += 100000;
        // A score of -1 means no corner was taken yet. The strict comparison keeps the earlier
        // corner when two are equal.
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    // Reserved before the notes are placed so that they avoid the box, although the legend itself
    // is painted after them.
    sink.reserved.push_back(corners[best]);
    return LegendLayout{std::move(entries), corners[best]};
}

void drawLegend(TextSink& sink, const LegendLayout& legend, double u) {
    cairo_t* cr = sink.cr;
    const std::vector<LegendEntry>& entries = legend.entries;
    const Rect& box = legend.box;
    const TextStyle style{14 * u};
    const double row = 21 * u, pad = 9 * u, swatch = 30 * u, gap = 8 * u;
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    // Nearly opaque white, so the labels stay readable over lines that no corner could avoid.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.88);
    cairo_rectangle(cr, box.x0, box.y0, w, h);
    // Keeps the rectangle as the current path for the outline stroked below.
    cairo_fill_preserve(cr);
    setColor(cr, {0.6, 0.6, 0.6});
    setDash(cr, Dash::solid, u);
    cairo_set_line_width(cr, 1 * u);
    cairo_stroke(cr);
    for (size_t i = 0; i < entries.size(); ++i) {
        const LegendEntry& e = entries[i];
        // The shift of 2 balances the 4 taken off the box height. With one entry at u = 1 the box
        // is 35 high and its row is centred at 17.5.
        const double cy = box.y0 + pad + row * double(i) + row / 2 - 2 * u;
        const double sx = box.x0 + pad;
        if (e.kind == LegendEntry::band) {
            setColor(cr, e.color, e.opacity);
            cairo_rectangle(cr, sx, cy - 6 * u, swatch, 12 * u);
            cairo_fill(cr);
        } else if (e.kind == LegendEntry::line) {
            setColor(cr, e.color);
            setDash(cr, e.dash, u);
            cairo_set_line_width(cr, 2.5 * u);
            cairo_move_to(cr, sx, cy);
            cairo_line_to(cr, sx + swatch, cy);
            cairo_stroke(cr);
        } else {
            Marker m;
            m.shape = e.shape;
            m.color = e.color;
            drawMarker(cr, m, sx + swatch / 2, cy, u);
        }
        drawText(sink, e.label, sx + swatch + gap, cy, style, HAlign::left, VAlign::middle);
    }
}

// Panels with a shared x axis are labelled once, under the last one.
bool showsXLabels(const Figure& f, size_t i) { return !f.sharedX || i + 1 == f.panels.size(); }

}  // namespace

double PanelGeometry::toX(double v) const {
    // Value and ends go through the same scale, so the fraction is linear in log10 on a log axis.
    // From 1 to 100 on a frame 400 wide, the value 10 lands 200 from the left.
    const double a = axisValue(xScale, v), lo = axisValue(xScale, x.min), hi = axisValue(xScale, x.max);
    return frame.x0 + (a - lo) / (hi - lo) * (frame.x1 - frame.x0);
}

double PanelGeometry::toY(double v) const {
    const double a = axisValue(yScale, v), lo = axisValue(yScale, y.min), hi = axisValue(yScale, y.max);
    // Measured up from the lower edge, because picture coordinates grow downwards while values
    // grow upwards.
    return frame.y1 - (a - lo) / (hi - lo) * (frame.y1 - frame.y0);
}

bool overlaps(const Rect& a, const Rect& b) {
    // The comparisons are strict, so boxes that share just an edge do not overlap.
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool clipSegment(const Rect& r, double& ax, double& ay, double& bx, double& by) {
    // The visible part is the range t0 to t1 along the segment, narrowed by one edge after
    // another. On a square from 0 to 10, the segment from (-5, 5) to (15, 5) enters at 0.25 and
    // leaves at 0.75, which gives (0, 5) to (10, 5).
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - r.x0, r.x1 - ax, ay - r.y0, r.y1 - ay};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is either wholly outside it or not limited
        // by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double x0 = ax, y0 = ay;
    // An end that needs no clipping is left untouched to the last bit. visiblePieces depends on
    // that when it compares the ends to see whether the line crossed the edge.
    if (t1 < 1) bx = x0 + t1 * dx, by = y0 + t1 * dy;
    if (t0 > 0) ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    return true;
}

std::vector<PanelGeometry> drawFigure(cairo_t* cr, const Figure& f, double width, double height,
                                      std::vector<TextItem>* texts, bool glyphs) {
    // The tighter direction sets the scale for everything: 600 x 400 and 1200 x 400 both give 0.5,
    // so texts and strokes shrink together.
    const double u = std::min(width / 1200, height / 800);
    cairo_font_options_t* fo = cairo_font_options_create();
    // Hinted metrics are rounded to whole pixels. Without hinting the text widths scale smoothly,
    // and the layout keeps its proportions at other sizes.
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    const TextStyle titleStyle{22 * u, true};
    const TextStyle labelStyle{16 * u};
    const TextStyle tickStyle{14 * u};
    const TextStyle noteStyle{13 * u, false, {0.25, 0.25, 0.25}};

    std::vector<PanelGeometry> geo(f.panels.size());
    // A figure without panels is just the white background; its title and footnote are not drawn,
    // and the caller's text list is left as it was.
    if (f.panels.empty()) return geo;

    // Ranges first (they decide the tick labels, whose width decides the
    // left margin).
    Range sharedX;
    if (f.sharedX)
        for (const Panel& p : f.panels) {
            // A panel without data gives infinite ends, which Range::add ignores, so it does not
            // disturb the others.
            const Range r = dataX(p);
            sharedX.add(r.lo);
            sharedX.add(r.hi);
        }
    for (size_t i = 0; i < f.panels.size(); ++i) {
        const Panel& p = f.panels[i];
        // With a shared axis the first panel's scale, limits and label hold for all, and the x
        // settings of the others are not read.
        const Axis& xa = f.sharedX ? f.panels[0].x : p.x;
        PanelGeometry& g = geo[i];
        g.xScale = xa.scale;
        g.yScale = p.y.scale;
        const Range xr = f.sharedX ? sharedX : dataX(p);
        // Only a linear x axis is rounded out to whole ticks; a log one keeps the ends of its
        // data.
        g.x = chooseTicks(xa, xr, xa.scale == Scale::linear);
        // The y range is taken from the x range as finally shown, after ticks and fixed ends, and
        // not from the raw data.
        Range visible;
        visible.add(g.x.min);
        visible.add(g.x.max);
        g.y = chooseTicks(p.y, dataY(p, visible), true);
    }

    // The widest label over all panels sets one margin, so the left edges of the frames line up.
    double tickW = 0;
    for (const PanelGeometry& g : geo)
        for (const Tick& t : g.y.ticks) tickW = std::max(tickW, textWidth(cr, t.label, tickStyle));
    const double left = 40 * u + tickW + 14 * u;
    const double right = 30 * u;
    const double top = f.title.empty() ? 18 * u : 56 * u;
    const double xLabelRoom = 64 * u;
    const double bottom = xLabelRoom + (f.footnote.empty() ? 6 * u : 26 * u);
    // Panels with a shared axis can stand close together, because nothing is written between them.
    const double gap = f.sharedX ? 18 * u : xLabelRoom + 10 * u;

    double weights = 0;
    // The floor keeps a panel with a zero or negative weight visible and the sum positive. Weights
    // of 2 and 1 share 600 units as 400 and 200.
    for (const Panel& p : f.panels) weights += std::max(0.05, p.heightWeight);
    const double avail = height - top - bottom - gap * double(f.panels.size() - 1);
    double y = top;
    for (size_t i = 0; i < f.panels.size(); ++i) {
        const double h = avail * std::max(0.05, f.panels[i].heightWeight) / weights;
        geo[i].frame = {left, y, width - right, y + h};
        y += h + gap;
        // Has to wait for the frame, since the equal scale depends on its width and height in
        // pixels.
        if (f.panels[i].equalAspect) equalise(geo[i]);
    }

    TextSink sink{cr, glyphs};
    drawText(sink, f.title, width / 2, 20 * u, titleStyle, HAlign::centre, VAlign::top);

    for (size_t i = 0; i < f.panels.size(); ++i) {
        const Panel& p = f.panels[i];
        const PanelGeometry& g = geo[i];
        const Rect& fr = g.frame;
        const Axis& xa = f.sharedX ? f.panels[0].x : p.x;

        // Grid.
        setDash(cr, Dash::solid, u);
        // Minor lines go first, so the darker major ones cover them where they cross.
        for (int pass = 0; pass < 2; ++pass) {
            const bool majorPass = pass == 1;
            cairo_set_line_width(cr, (majorPass ? 1.0 : 0.8) * u);
            const double shade = majorPass ? 0.82 : 0.92;
            cairo_set_source_rgb(cr, shade, shade, shade);
            for (const Tick& t : g.x.ticks)
                if (t.major == majorPass) {
                    const double px = g.toX(t.value);
                    cairo_move_to(cr, px, fr.y0);
                    cairo_line_to(cr, px, fr.y1);
                }
            for (const Tick& t : g.y.ticks)
                if (t.major == majorPass) {
                    const double py = g.toY(t.value);
                    cairo_move_to(cr, fr.x0, py);
                    cairo_line_to(cr, fr.x1, py);
                }
            cairo_stroke(cr);
        }

        // The clip keeps data inside the frame. It has to be lifted again before the frame and the
        // labels, which lie partly or wholly outside it.
        cairo_save(cr);
        cairo_rectangle(cr, fr.x0, fr.y0, fr.x1 - fr.x0, fr.y1 - fr.y0);
        cairo_clip(cr);
        for (const Band& b : p.bands) drawBand(cr, g, b);
        for (const Guide& gd : p.guides) {
            setColor(cr, gd.color);
            setDash(cr, gd.dash, u);
            cairo_set_line_width(cr, 1.5 * u);
            if (gd.vertical) {
                const double px = g.toX(gd.at);
                // A log axis has no place for a guide at or below 0.
                if (!std::isfinite(px)) continue;
                cairo_move_to(cr, px, fr.y0);
                cairo_line_to(cr, px, fr.y1);
                cairo_stroke(cr);
            } else {
                const double py = g.toY(gd.at);
                if (!std::isfinite(py)) continue;
                cairo_move_to(cr, fr.x0, py);
                cairo_line_to(cr, fr.x1, py);
                cairo_stroke(cr);
            }
        }
        // Lines are cut slightly outside the frame, so their ends and joins fall under the clip
        // and the stroke reaches the edge at full width.
        const Rect wide{fr.x0 - 4 * u, fr.y0 - 4 * u, fr.x1 + 4 * u, fr.y1 + 4 * u};
        for (const Series& s : p.series) {
            const auto pieces = visiblePieces(toPicture(g, s.x, s.y), wide);
            setColor(cr, s.color);
            setDash(cr, s.dash, u);
            cairo_set_line_width(cr, s.width * u);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            strokePieces(cr, pieces);
            // Arrows use the exact frame, so they are spread over the length that can be seen. The
            // head is filled with the colour set for the line.
            if (s.arrows) drawArrows(cr, visiblePieces(toPicture(g, s.x, s.y), fr), u);
        }
        const Pt centre{(fr.x0 + fr.x1) / 2, (fr.y0 + fr.y1) / 2};
        for (const Marker& m : p.markers) {
            const Pt at = markerPoint(g, m, u);
            // Markers outside the frame are dropped as a whole. One just inside the edge is still
            // cut by the clip.
            if (!fr.contains(at.x, at.y)) continue;
            drawMarker(cr, m, at.x, at.y, u, centre);
        }
        cairo_restore(cr);

        // Frame and ticks.
        setDash(cr, Dash::solid, u);
        // Drawn after the data, so the border and the ticks stay visible where lines touch the
        // edge.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1.3 * u);
        cairo_rectangle(cr, fr.x0, fr.y0, fr.x1 - fr.x0, fr.y1 - fr.y0);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1.1 * u);
        for (const Tick& t : g.x.ticks) {
            const double px = g.toX(t.value), len = (t.major ? 7 : 4) * u;
            cairo_move_to(cr, px, fr.y1);
            cairo_line_to(cr, px, fr.y1 - len);
            cairo_move_to(cr, px, fr.y0);
            cairo_line_to(cr, px, fr.y0 + len);
        }
        for (const Tick& t : g.y.ticks) {
            const double py = g.toY(t.value), len = (t.major ? 7 : 4) * u;
            cairo_move_to(cr, fr.x0, py);
            cairo_line_to(cr, fr.x0 + len, py);
            cairo_move_to(cr, fr.x1, py);
            cairo_line_to(cr, fr.x1 - len, py);
        }
        cairo_stroke(cr);
        // Tick marks are drawn on every panel; just their texts depend on this.
        if (showsXLabels(f, i)) {
            for (const Tick& t : g.x.ticks)
                if (t.major) drawText(sink, t.label, g.toX(t.value), fr.y1 + 8 * u, tickStyle, HAlign::centre, VAlign::top);
            drawText(sink, xa.label, (fr.x0 + fr.x1) / 2, fr.y1 + 38 * u, labelStyle, HAlign::centre, VAlign::top);
        }
        for (const Tick& t : g.y.ticks)
            if (t.major) drawText(sink, t.label, fr.x0 - 8 * u, g.toY(t.value), tickStyle, HAlign::right, VAlign::middle);
        drawText(sink, p.y.label, 18 * u, (fr.y0 + fr.y1) / 2, labelStyle, HAlign::centre, VAlign::middle, true);
        drawText(sink, p.note, fr.x0 + 8 * u, fr.y0 + 8 * u, noteStyle, HAlign::left, VAlign::top);

        // The legend's corner first, then the notes of markers and guides
        // where they meet no other text.
        const std::optional<LegendLayout> legend = placeLegend(sink, g, p, u);
        // Notes have to keep a small distance from the border, or the next spot is tried.
        const Rect inner{fr.x0 + 2 * u, fr.y0 + 2 * u, fr.x1 - 2 * u, fr.y1 - 2 * u};
        for (const Marker& m : p.markers) {
            const Pt at = markerPoint(g, m, u);
            if (m.note.empty() || !fr.contains(at.x, at.y)) continue;
            // The distance grows with the marker, so a note starts beyond the symbol: size 9 gives
            // 12 at u = 1 for the first ring.
            placeNote(sink, m.note, spotsAround(at.x, at.y, (m.size + 3) * u), noteStyle, inner);
        }
        for (const Guide& gd : p.guides) {
            if (gd.note.empty()) continue;
            // A vertical guide is noted at its top and then at its bottom, to the right before the
            // left. Near the right edge the first spot leaves the frame, and the note moves to the
            // left side.
            if (gd.vertical) {
                const double px = g.toX(gd.at);
                if (!std::isfinite(px)) continue;
                placeNote(sink, gd.note,
                          {{px + 5 * u, fr.y0 + 6 * u, HAlign::left, VAlign::top},
                           {px - 5 * u, fr.y0 + 6 * u, HAlign::right, VAlign::top},
                           {px + 5 * u, fr.y1 - 6 * u, HAlign::left, VAlign::bottom},
                           {px - 5 * u, fr.y1 - 6 * u, HAlign::right, VAlign::bottom}},
                          noteStyle, inner);
            } else {
                const double py = g.toY(gd.at);
                if (!std::isfinite(py)) continue;
                placeNote(sink, gd.note,
                          {{fr.x1 - 6 * u, py - 4 * u, HAlign::right, VAlign::bottom},
                           {fr.x1 - 6 * u, py + 4 * u, HAlign::right, VAlign::top},
                           {fr.x0 + 6 * u, py - 4 * u, HAlign::left, VAlign::bottom},
                           {fr.x0 + 6 * u, py + 4 * u, HAlign::left, VAlign::top},
                           {(fr.x0 + fr.x1) / 2, py - 4 * u, HAlign::centre, VAlign::bottom}},
                          noteStyle, inner);
            }
        }
        if (legend) drawLegend(sink, *legend, u);
    }
    const TextStyle footStyle{12 * u, false, {0.3, 0.3, 0.3}};
    drawText(sink, f.footnote, 12 * u, height - 10 * u, footStyle, HAlign::left, VAlign::bottom);
    // The list is moved out, so this has to follow the last text, the footnote.
    if (texts) *texts = std::move(sink.items);
    return geo;
}

RgbImage renderFigure(const Figure& figure, int width_px, int height_px, std::vector<PanelGeometry>* geometry,
                      std::vector<TextItem>* texts) {
    RgbImage img;
    // Cairo stores a pixel of this format in 32 bits, of which the upper 8 are unused.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_px, height_px);
    cairo_t* cr = cairo_create(surface);
    std::vector<PanelGeometry> g = drawFigure(cr, figure, width_px, height_px, texts);
    if (geometry) *geometry = std::move(g);
    cairo_destroy(cr);
    // Pending drawing has to reach the memory before the pixels are read directly.
    cairo_surface_flush(surface);
    // If the surface failed there is no pixel data to read, and the image is returned without any
    // pixels set here.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        img.width = width_px;
        img.height = height_px;
        img.rgb.resize(size_t(width_px) * size_t(height_px) * 3);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // A row may be longer than its pixels because of alignment, so rows are found by the
        // stride and not by the width.
        const int stride = cairo_image_surface_get_stride(surface);
        for (int yy = 0; yy < height_px; ++yy) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(yy) * size_t(stride));
            for (int xx = 0; xx < width_px; ++xx) {
                // The pixel is one number in the machine's byte order, so shifting gives the
                // channels on any machine: 0x00FF8000 becomes 255, 128, 0.
                const uint32_t px = row[xx];
                uint8_t* o = &img.rgb[(size_t(yy) * size_t(width_px) + size_t(xx)) * 3];
                o[0] = uint8_t(px >> 16);
                o[1] = uint8_t(px >> 8);
                o[2] = uint8_t(px);
            }
        }
    }
    cairo_surface_destroy(surface);
    return img;
}

}  // namespace koru::plot
