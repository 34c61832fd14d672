/*
 * Draws the graph of the sensitivity of |H(jw)| over frequency. drawAxes prepares the screen and
 * the grid, and plotSensitivity then adds the element header, runs the sweep, refines its points
 * into a fine curve and draws it; redrawGraph repeats the picture from a curve already computed.
 * All of them share the display's viewport and window: the axes use a window of their own and the
 * header resets it, so setCurveWindow has to run before the zero line, the curve and the marks.
 * The y range lives in the sweep settings, where the labels and the window both read it.
 */
#include "sensitivity/sensitivity_graph.h"

#include <algorithm>
#include <cmath>

#include "common/nearest_integer.h"
#include "common/number_format.h"
#include "common/screen_kit.h"
#include "sensitivity/sweep_screen.h"

namespace koru {

namespace {

constexpr uint16_t kDotted = 0x4444;  // the vertical grid lines
constexpr uint16_t kDashed = 0x8420;  // the horizontal grid lines
constexpr int kGridColor = 1;

// The columns of the linear x labels: five grid values, then the upper end.
constexpr int kLinearLabelColumns[] = {5, 19, 33, 47, 61};
constexpr int kUpperLabelColumn = 74;
constexpr int kLogUpperLabelColumn = 76;
// The decade labels: one digit and the exponent ("1E+03").
const char* const kDecadePicture = "#^^^^";

// Element e of the table, or an empty record when there is none.
const ElementRecord& elementRecord(const NetworkFunction& nf, int e) {
    // Static, so that the returned reference stays valid after the call.
    static const ElementRecord empty;
    if (e < 1 || e > static_cast<int>(nf.elements.size())) return empty;
    return nf.elements[static_cast<size_t>(e - 1)];
}

// A text cut to the columns it may take, so that it never wraps into the
// row below.
std::string clipped(const std::string& text, size_t width) {
    return text.size() <= width ? text : text.substr(0, width);
}

// Linear interpolation (in x) of the sweep values at the points that have
// none, from their nearest neighbours that have one.
std::vector<float> valuesForSpline(const std::vector<float>& x, const SensitivityValues& values, int n,
                                   const std::vector<bool>& has) {
    // Points beyond the end of a short value list start at 0.
    std::vector<float> y(static_cast<size_t>(n), 0.0f);
    for (int i = 1; i <= n; ++i)
        if (static_cast<size_t>(i - 1) < values.value.size()) y[static_cast<size_t>(i - 1)] = values.value[static_cast<size_t>(i - 1)];
    for (int i = 1; i <= n; ++i) {
        if (has[static_cast<size_t>(i)]) continue;
        // The search looks at the has flags and not at y, so values filled in earlier are not
        // taken as neighbours and a wide gap is bridged in one straight line.
        int before = i - 1, after = i + 1;
        while (before >= 1 && !has[static_cast<size_t>(before)]) --before;
        while (after <= n && !has[static_cast<size_t>(after)]) ++after;
        float v = 0.0f;
        if (before >= 1 && after <= n) {
            const float x0 = x[static_cast<size_t>(before - 1)], x1 = x[static_cast<size_t>(after - 1)];
            const float y0 = y[static_cast<size_t>(before - 1)], y1 = y[static_cast<size_t>(after - 1)];
            // With x = 1, 2, 4 and values 10, none, 40, t = 1/3 and the gap gets 20. Two
            // neighbours at the same x would divide by zero, so the left value is used.
            const float t = x1 != x0 ? (x[static_cast<size_t>(i - 1)] - x0) / (x1 - x0) : 0.0f;
            // Before the first or after the last known value the nearest one is held constant;
            // with no known value at all the result stays 0.
            v = y0 + t * (y1 - y0);
        } else if (before >= 1) {
            v = y[static_cast<size_t>(before - 1)];
        } else if (after <= n) {
            v = y[static_cast<size_t>(after - 1)];
        }
        y[static_cast<size_t>(i - 1)] = v;
    }
    return y;
}

}  // namespace

// ---- geometry ---------------------------------------------------------------

int scaledPx(double reference, double scale) { return roundToInt16(reference * scale); }

int scaledRow(int row, float textRowFactor) {
    return roundToInt16(static_cast<float>(row) * textRowFactor);
}

PixelRect plotArea(float xScale, float yScale) {
    return {scaledPx(65, xScale), scaledPx(44, yScale), scaledPx(639, xScale), scaledPx(188, yScale)};
}

PixelRect headerBand(float xScale, float yScale, float textRowFactor) {
    // A text row is 8 reference lines high, and perRow converts those lines to pixels for the
    // actual number of text rows. With yScale 2.4 and textRowFactor 1.2, perRow is 2 and the band
    // covers pixels 16 to 31, which is text row 2.
    const double perRow = double(yScale) / double(textRowFactor);
    return {scaledPx(200, xScale), roundToInt16(8 * perRow), roundToInt16(640.0 * xScale - 1),
            roundToInt16(16 * perRow - 1)};
}

PixelRect headerFrame(float xScale, float yScale, float textRowFactor, int second) {
    const double perRow = double(yScale) / double(textRowFactor);
    // second = 1 makes the frame one text row taller: with perRow 2 the bottom edge is at 24 * 2 +
    // 1 = 49 for 0 and at 32 * 2 - 1 = 63 for 1.
    return {scaledPx(200, xScale), roundToInt16(7 * perRow), roundToInt16(640.0 * xScale - 1),
            roundToInt16((24 + 8 * second) * perRow + 1 - 2 * second)};
}

// ---- labels -------------------------------------------------------------------

std::string axisLabelPicture(std::string_view prefix, float value) {
    const float a = std::fabs(value);
    const char* format = "#.#####";
    // Every picture is 7 characters wide, so labels keep the same width whatever the value. The
    // tests run from large to small because a later one would also accept the larger values; 250
    // takes "###.###" and 0 takes the exponent form.
    if (a > 9999.0f || a < 0.001f)
        format = "#.#^^^^";
    else if (a > 999.9999f)
        format = "####.##";
    else if (a > 99.99999f)
        format = "###.###";
    else if (a > 9.999999f)
        format = "##.####";
    return std::string(prefix) + format;
}

void axisLabel(Display& d, int row, int column, std::string_view prefix, float value) {
    writeAt(d, row, column, formatPictureSingle(axisLabelPicture(prefix, value), value));
}

std::vector<float> linearGridAbscissas(float lowerFrequency, float upperFrequency) {
    std::vector<float> xs;
    const float step = (upperFrequency - lowerFrequency) / 5.0f;
    // Also catches a reversed range and NaN, for which the loop below could not advance properly.
    if (!(step > 0.0f)) return {lowerFrequency};
    const float last = upperFrequency + step;
    // For 0 to 10 the step is 2 and the list is 0, 2, ... 12, seven values with the last one past
    // the upper end. The size limit also ends the loop when the step is too small to change x in
    // single precision.
    for (float x = lowerFrequency; x <= last && xs.size() < 7; x += step) xs.push_back(x);
    return xs;
}

std::vector<AxisLabel> linearXLabels(const std::vector<float>& gridAbscissas, float upperFrequency) {
    std::vector<AxisLabel> labels;
    for (size_t k = 0; k < 5 && k < gridAbscissas.size(); ++k)
        labels.push_back({kLinearLabelColumns[k], gridAbscissas[k]});
    // The upper end is labelled with the setting itself and not with the sixth grid value, which
    // carries the rounding of repeated addition.
    labels.push_back({kUpperLabelColumn, upperFrequency});
    return labels;
}

std::vector<AxisLabel> logXLabels(int lowDecade, int highDecade) {
    std::vector<AxisLabel> labels;
    const int span = std::abs(highDecade - lowDecade);
    // Without a full decade there is no spacing to compute, and the division below would be by
    // zero.
    if (span == 0) return labels;
    // For decades 1 to 4 the step is 24.67, so the labels stand at columns 5, 30 and 54, and the
    // last one at its fixed column 76.
    const float step = 74.0f / static_cast<float>(span);
    float c = 0.0f;
    for (int d = lowDecade; d <= highDecade - 1; ++d) {
        labels.push_back({roundToInt16(c + 5.0f), static_cast<float>(std::pow(10.0, d))});
        c += step;
    }
    labels.push_back({kLogUpperLabelColumn, static_cast<float>(std::pow(10.0, highDecade))});
    return labels;
}

// ---- the y range ------------------------------------------------------------------

YRange automaticYRange(const std::vector<float>& values, const std::vector<bool>& available) {
    bool any = false;
    float mx = 0.0f, mn = 0.0f;
    for (size_t i = 0; i < values.size(); ++i) {
        // Values past the end of the flag list count as available.
        if (i < available.size() && !available[i]) continue;
        const float v = values[i];
        if (!any) {
            mx = mn = v;
            any = true;
        } else {
            mx = std::max(mx, v);
            mn = std::min(mn, v);
        }
    }
    if (!any) return {-1.0f, 1.0f};
    // Each side gets a margin of a twentieth of the spread: values from 2 to 6 give the range 1.8
    // to 6.2.
    const float spread = std::fabs(mx - mn);
    YRange r;
    r.upper = mx + spread / 20.0f;
    r.lower = mn - spread / 20.0f;
    if (std::fabs(r.lower - r.upper) < 0.0001f) {
        // The second line already uses the raised upper limit, so the lower side moves slightly
        // more than the upper. Equal limits are not changed by this and are left to the next test.
        r.upper = r.upper + (r.upper - r.lower) / 10.0f;
        r.lower = r.lower - (r.upper - r.lower) / 10.0f;
    }
    if (!(r.upper > r.lower)) {
        // All values the same: a range around the value.
        const float centre = mx;
        // A constant 50 gives 45 to 55 and a constant 0 gives -1 to 1; the minimum of 1 keeps the
        // range from being empty around zero.
        const float half = std::max(1.0f, std::fabs(centre) / 10.0f);
        r.upper = centre + half;
        r.lower = centre - half;
    }
    return r;
}

float zeroLineLevel(const YRange& range) {
    // The product is negative only when the limits have opposite signs: -2 to 3 puts the line at
    // 0, while 1 to 5 puts it on the lower edge at 1.
    return range.lower * range.upper < 0.0f ? 0.0f : range.lower;
}

// ---- the curve --------------------------------------------------------------------

SensitivityCurve refineSensitivity(const std::vector<float>& grid, const SensitivityValues& values,
                                   const FineAbscissas& range) {
    // The shorter of the two counts is used, so no point is read that lacks a frequency. The flags
    // in has count from 1, with entry 0 unused.
    const int n = std::min(static_cast<int>(grid.size()), values.pointCount);
    std::vector<float> x(grid.begin(), grid.begin() + std::max(n, 0));
    std::vector<bool> has(static_cast<size_t>(std::max(n, 0)) + 1, true);
    for (int i = 1; i <= n; ++i)
        has[static_cast<size_t>(i)] = static_cast<size_t>(i - 1) >= values.available.size() ||
                                      values.available[static_cast<size_t>(i - 1)];

    SensitivityCurve curve;
    // The refinement works on a complete set of points, so gaps are bridged first and the fine
    // points that fall into them are marked as unavailable afterwards.
    curve.fine = refineCurve(x, valuesForSpline(x, values, n, has), range);
    const int count = curve.fine.fineCount;
    // Fine points run from 0 to count inclusive, hence one flag more than count.
    curve.available.assign(static_cast<size_t>(count) + 1, n >= 1);
    if (n == 1) curve.available.assign(static_cast<size_t>(count) + 1, has[1]);
    if (n < 2 || std::all_of(has.begin() + 1, has.end(), [](bool b) { return b; })) return curve;

    // Which interval [x(k-1), x(k)] each fine point is taken on: the same
    // walk as the refinement's (k from 2, at most one step per fine point).
    auto xAt = [&](int i) { return x[static_cast<size_t>(i - 1)]; };
    int k = 2;
    for (int i = 0; i <= count; ++i) {
        const float at = curve.fine.fineFrequency[static_cast<size_t>(i)];
        if (xAt(k) < at && k < n) ++k;
        // Between two sweep points both ends must have a value; exactly on a sweep point only its
        // own flag counts. If only point 3 of 5 is missing, the fine points strictly between 2 and
        // 4 drop out, while those exactly at 2 and 4 stay.
        bool ok = has[static_cast<size_t>(k - 1)] && has[static_cast<size_t>(k)];
        if (at == xAt(k - 1))
            ok = has[static_cast<size_t>(k - 1)];
        else if (at == xAt(k))
            ok = has[static_cast<size_t>(k)];
        curve.available[static_cast<size_t>(i)] = ok;
    }
    return curve;
}

// ---- screens -------------------------------------------------------------------------

void drawAxes(Pc& pc, TolscanState& state) {
    Display& d = pc.display();
    const DisplaySettings& ds = state.session.display;
    const float rowFactor = state.session.textRowFactor;
    const SweepSettings& s = state.sweep.settings;

    d.setMode(static_cast<int>(ds.graphicsMode));
    d.resetTextWindow();
    const PixelRect area = plotArea(ds.xScale, ds.yScale);
    d.setViewport(area.x0_px, area.y0_px, area.x1_px, area.y1_px);

    // The double left axis, in viewport pixels.
    d.resetWindow();
    const int height = scaledPx(199, ds.yScale);
    d.line(0, height, 0, 0);
    d.line(1, height, 1, 1);

    const int labelRow = scaledRow(25, rowFactor);
    if (s.linearScale != 0) {
        // The window is 6 units high, so the lines at 0 to 6 divide it into the same six steps
        // that drawYLabels uses.
        d.setWindow(s.lowerFrequency, 0, s.upperFrequency, 6);
        const std::vector<float> xs = linearGridAbscissas(s.lowerFrequency, s.upperFrequency);
        for (float x : xs) d.line(x, 0, x, 6, kGridColor, kDotted);
        for (int y = 6; y >= 0; --y) d.line(s.upperFrequency, y, s.lowerFrequency, y, kGridColor, kDashed);
        for (const AxisLabel& label : linearXLabels(xs, s.upperFrequency))
            axisLabel(d, labelRow, label.column, "", label.value);
    } else {
        const DecadeBounds decades = decadeBounds(s.lowerFrequency, s.upperFrequency);
        // Here x is the exponent and not the frequency, so equal decades get equal widths.
        d.setWindow(decades.lowDecade, 0, decades.highDecade, 1000);
        for (int decade = decades.lowDecade; decade <= decades.highDecade; ++decade)
            for (int k = 2; k <= 10; ++k) {
                // k = 2 lies 0.301 into the decade and k = 10 falls on the start of the next one.
                const double x = decade + std::log10(double(k));
                d.line(x, 0, x, 1000, kGridColor, kDotted);
            }
        // The steps give 1000, 833, 666, 499, 332 and 165, and the next would be -2, so the bottom
        // line at 0 is drawn separately below.
        for (int y = 1000; y >= 0; y -= 167)
            d.line(decades.lowDecade, y, decades.highDecade, y, kGridColor, kDashed);
        d.line(decades.lowDecade, 0, decades.highDecade, 0, kGridColor, kDashed);
        for (const AxisLabel& label : logXLabels(decades.lowDecade, decades.highDecade))
            writeAt(d, labelRow, label.column, formatPictureSingle(kDecadePicture, label.value));
    }

    writeAt(d, scaledRow(23, rowFactor), 72, state.session.frequencyLabel);
    writeAt(d, 1, 1, "SENSITIVITY of |H(jw)| ");
    writeAt(d, 1, 43, "PLEASE WAIT !");
    writeAt(d, 3, 1, "File:" + state.session.model.sourceFile + " ---->");
    // Presented now so that the axes and the wait message can be seen while the sweep is still
    // being computed.
    pc.present();
}

void showElementHeader(Pc& pc, TolscanState& state, int second) {
    Display& d = pc.display();
    const DisplaySettings& ds = state.session.display;
    const float rowFactor = state.session.textRowFactor;
    const ElementRecord& r = elementRecord(state.session.model, state.selectedElement);

    writeAt(d, 2, 27, "Num  Element   Node A  Node B    Value     Comment");
    writeAt(d, 3, 26, formatSingle(static_cast<float>(state.selectedElement)));
    // The name may fill columns 32 to 42, just before the node at 43; the code below may fill 70
    // to 80.
    writeAt(d, 3, 32, clipped(r.name, 11));
    writeAt(d, 3, 43, formatSingle(r.nodes[0]));
    writeAt(d, 3, 50, formatSingle(r.nodes[1]));
    writeAt(d, 3, 59, formatSingle(r.value));
    writeAt(d, 3, 70, clipped(r.code, 11));

    // In screen pixels: the heading row inverted, the rectangle around it.
    d.resetViewport();
    d.resetWindow();
    const PixelRect band = headerBand(ds.xScale, ds.yScale, rowFactor);
    // The band is read back from the screen, so the heading has to be written before this step.
    d.writeBlockInverted(band.x0_px, band.y0_px, d.readBlock(band.x0_px, band.y0_px, band.x1_px, band.y1_px));
    const PixelRect frame = headerFrame(ds.xScale, ds.yScale, rowFactor, second);
    d.box(frame.x0_px, frame.y0_px, frame.x1_px, frame.y1_px);

    const PixelRect area = plotArea(ds.xScale, ds.yScale);
    // Only the viewport is restored here; the window stays reset until setCurveWindow defines it.
    d.setViewport(area.x0_px, area.y0_px, area.x1_px, area.y1_px);
    pc.present();
}

void setCurveWindow(Display& d, const TolscanState& state, int fineCount) {
    const DisplaySettings& ds = state.session.display;
    const PixelRect area = plotArea(ds.xScale, ds.yScale);
    d.setViewport(area.x0_px, area.y0_px, area.x1_px, area.y1_px);
    const SweepSettings& s = state.sweep.settings;
    // x counts fine points and not frequency, which fits linear and logarithmic sweeps alike. The
    // minimum of 1 avoids a window of zero width.
    d.setWindow(0, s.lowerResponse, std::max(fineCount, 1), s.upperResponse);
}

void drawYLabels(Display& d, const TolscanState& state) {
    const float rowFactor = state.session.textRowFactor;
    const float upper = state.sweep.settings.upperResponse;
    const float lower = state.sweep.settings.lowerResponse;
    // For a range of 0 to 12 the labels are 12, 10, 8, 6, 4 and 2, three reference rows apart. The
    // lower limit is written from its own value, free of the rounding of the steps.
    for (int j = 0; j <= 5; ++j)
        axisLabel(d, scaledRow(6 + 3 * j, rowFactor), 1, "+",
                  upper - static_cast<float>(j) * (upper - lower) / 6.0f);
    axisLabel(d, scaledRow(24, rowFactor), 1, "+", lower);
}

void drawZeroLine(Display& d, const TolscanState& state, int fineCount) {
    const float y = zeroLineLevel({state.sweep.settings.lowerResponse, state.sweep.settings.upperResponse});
    d.line(0, y, fineCount, y);
}

void drawCurve(Display& d, const SensitivityCurve& curve) {
    const FineCurve& f = curve.fine;
    // From (0, 0) along the left edge to the first point, then point to
    // point; a point without a value lifts the pen.
    bool penDown = true;
    double lastX = 0, lastY = 0;
    for (int i = 0; i <= f.fineCount; ++i) {
        if (!curve.has(i)) {
            penDown = false;
            continue;
        }
        // The first point after a gap only stores its position: with a gap at 2, the line from 3
        // to 4 is drawn when i reaches 4.
        const double y = f.fineValue[static_cast<size_t>(i)];
        if (penDown)
            d.line(lastX, lastY, i, y);
        else if (!curve.has(i + 1))
            d.point(i, y);  // a lone point between two gaps
        lastX = i;
        lastY = y;
        penDown = true;
    }
}

void drawPointMarks(Display& d, const TolscanState& state, const SensitivityValues& values,
                    int fineCount) {
    const int n = values.pointCount;
    // The spacing below divides by n - 1, so a single point gets no mark.
    if (n < 2) return;
    // The arms are measured in window units, as fractions of the width and of the y range, so the
    // crosses keep their size on the screen when the range changes.
    const float dx = static_cast<float>(fineCount) / 110.0f;
    const float dy = (state.sweep.settings.upperResponse - state.sweep.settings.lowerResponse) / 75.0f;
    for (int w = 1; w <= n; ++w) {
        const auto at = static_cast<size_t>(w - 1);
        if (at >= values.value.size() || (at < values.available.size() && !values.available[at])) continue;
        // Sweep points are spread evenly over the fine points: of 11 points over 200, number 6
        // stands at 5 * 200 / 10 = 100.
        const float x = static_cast<float>(w - 1) * static_cast<float>(fineCount) / static_cast<float>(n - 1);
        const float y = values.value[at];
        d.line(x, y, x + dx, y + dy);
        d.line(x, y, x - dx, y + dy);
        d.line(x, y, x + dx, y - dy);
        d.line(x, y, x - dx, y - dy);
    }
}

void plotSensitivity(Pc& pc, TolscanState& state, SensitivityCurve& curve, int second) {
    Display& d = pc.display();
    curve = SensitivityCurve{};
    showElementHeader(pc, state, second);
    // The sweep leaves its frequencies and sensitivities in the state, where the next step reads
    // them.
    computeSweep(pc, state);
    curve = refineSensitivity(state.sweep.frequencies, state.sensitivity, fineAbscissas(state.sweep.settings));

    SweepSettings& s = state.sweep.settings;
    // A manual scale or an active comparison keeps the limits already in the settings, so a
    // compared curve is drawn to the same scale as the one before it.
    if (s.manualYScale == 0 && state.comparisonActive == 0) {
        const YRange range = automaticYRange(curve.fine.fineValue, curve.available);
        s.upperResponse = range.upper;
        s.lowerResponse = range.lower;
    }
    const int fineCount = curve.fine.fineCount;
    setCurveWindow(d, state, fineCount);
    drawYLabels(d, state);
    drawZeroLine(d, state, fineCount);
    drawCurve(d, curve);
    drawPointMarks(d, state, state.sensitivity, fineCount);
    pc.beep();
}

// Runs no sweep and keeps the y range found in the settings, so curve and values have to come from
// the same sweep for the marks to lie on the curve.
void redrawGraph(Pc& pc, TolscanState& state, const SensitivityCurve& curve,
                 const SensitivityValues& values) {
    Display& d = pc.display();
    drawAxes(pc, state);
    showElementHeader(pc, state, 0);
    const int fineCount = curve.fine.fineCount;
    setCurveWindow(d, state, fineCount);
    drawYLabels(d, state);
    drawZeroLine(d, state, fineCount);
    drawCurve(d, curve);
    drawPointMarks(d, state, values, fineCount);
    pc.present();
}

}  // namespace koru
