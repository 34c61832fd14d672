// The sensitivity graph of |H(jw)|: the axes with their grid and labels,
// the header of the selected element, and the curve with its point marks.
//
// Geometry: positions are laid out on the 640 x 200 reference grid and
// multiplied by xScale and yScale (rounded); text rows are laid out for 25
// rows and multiplied by textRowFactor F (rounded). The plot area is the
// viewport (65, 44) ... (639, 188).
//
//   row 1       "SENSITIVITY of |H(jw)| " (the viewer's legend from column 26)
//   rows 2, 3   heading and record of the selected element, in a rectangle,
//               the heading row inverted; row 3 also "File:" and the file
//   row 4       a comparison: "First File:" and the first element
//   row 5       the sweep's point counter, then the cursor readouts
//   column 1    the y labels at rows 6, 9, ..., 21 and 24 (times F)
//   row 25·F    the x labels; row 23·F, column 72, the frequency unit
//
// Linear scale: world x lowerFrequency ... upperFrequency, y 0 ... 6, six
// dotted verticals (mask 4444) and seven dashed horizontals (mask 8420).
// Logarithmic scale: world x lowDecade ... highDecade, y 0 ... 1000, dotted
// verticals at d + log10(k), k = 2 ... 10, dashed horizontals every 167.
// The curve itself is drawn in world x 0 ... fineCount (the fine point
// index) and y lowerResponse ... upperResponse.
//
// Choices made here:
// - A curve whose values are all the same (max = min) has no height, even
//   after the widening of the automatic range. It gets the range value +-1,
//   or value +-10 % of it when that is wider (so that a large value still
//   gets two ends that single precision tells apart).
// - A sweep point without a value (Y(jw) singular, or H(jw) = 0) is left
//   out: the curve has a gap over the intervals next to it, the point has
//   no X mark, and it takes no part in the automatic range. For the spline
//   the missing value is taken on the straight line between its available
//   neighbours, so that it does not bend the curve elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sensitivity/spline.h"
#include "sensitivity/tolscan_state.h"

namespace koru {

// ---- geometry ---------------------------------------------------------------

// A reference coordinate times a scale, rounded (halves to even).
int scaledPx(double reference, double scale);
// Text row r laid out for 25 rows, times textRowFactor, rounded.
int scaledRow(int row, float textRowFactor);

struct PixelRect {
    int x0_px = 0, y0_px = 0, x1_px = 0, y1_px = 0;
    bool operator==(const PixelRect&) const = default;
};
// The plot area in screen pixels: (65, 44) ... (639, 188) scaled.
PixelRect plotArea(float xScale, float yScale);
// The inverted heading band and the rectangle of showElementHeader, in
// screen pixels; `second` = 1 for a comparison (the rectangle then also
// encloses row 4).
PixelRect headerBand(float xScale, float yScale, float textRowFactor);
PixelRect headerFrame(float xScale, float yScale, float textRowFactor, int second);

// ---- labels -------------------------------------------------------------------

// The picture of an axis number: the prefix followed by "#.#^^^^" for
// |value| > 9999 or < 0.001, "####.##" above 999.9999, "###.###" above
// 99.99999, "##.####" above 9.999999, else "#.#####" (tested in this order
// on the single value).
std::string axisLabelPicture(std::string_view prefix, float value);
// The number in that picture at (row, column), no line end.
void axisLabel(Display& d, int row, int column, std::string_view prefix, float value);

struct AxisLabel {
    int column = 0;
    float value = 0;
    bool operator==(const AxisLabel&) const = default;
};
// The x values of the linear scale's vertical lines: lowerFrequency plus the
// step (upper - lower) / 5 accumulated in single precision, while not beyond
// upperFrequency + one step (a line past the upper frequency falls outside
// the plot area).
std::vector<float> linearGridAbscissas(float lowerFrequency, float upperFrequency);
// The linear x labels: the first five grid values at columns 5, 19, 33, 47,
// 61, the upper frequency at column 74.
std::vector<AxisLabel> linearXLabels(const std::vector<float>& gridAbscissas, float upperFrequency);
// The logarithmic x labels: 10^d for d = lowDecade ... highDecade - 1 at
// column c + 5 (c from 0, growing by 74 / span per decade), 10^highDecade at
// column 76; they are printed in the picture "#^^^^" (1E+03).
std::vector<AxisLabel> logXLabels(int lowDecade, int highDecade);

// ---- the y range ------------------------------------------------------------------

struct YRange {
    float lower = -1;
    float upper = 1;
    bool operator==(const YRange&) const = default;
};
// The automatic range over the fine values that have a value: max and min
// widened by a twentieth of their distance each way; a distance below
// 0.0001 is widened by a tenth of itself at each end (the upper end first);
// a range still without height gets value +-1 or +-10 % (the wider). No
// value at all gives -1 ... 1.
YRange automaticYRange(const std::vector<float>& values, const std::vector<bool>& available);
// Where the zero line stands: at 0 when the range straddles 0, otherwise on
// the bottom edge.
float zeroLineLevel(const YRange& range);

// ---- the curve --------------------------------------------------------------------

// The fine curve of the graph and, per fine point, whether it has a value
// (false inside an interval next to a sweep point without one).
struct SensitivityCurve {
    FineCurve fine;
    std::vector<bool> available;  // index 0 ... fineCount
    bool has(int i) const {
        return i >= 0 && i < static_cast<int>(available.size()) && available[static_cast<size_t>(i)];
    }
};

// The spline through the sweep values (grid[k] and values.value[k] belong to
// grid point k + 1) sampled at the fine abscissas of `range`, with the
// availability of every fine point.
SensitivityCurve refineSensitivity(const std::vector<float>& grid, const SensitivityValues& values,
                                   const FineAbscissas& range);

// ---- screens -------------------------------------------------------------------------

// Graphics mode, plot area as viewport, the double left axis, grid, x
// labels, the frequency unit and the title rows (linear scale when the
// sweep's linearScale is non-zero).
void drawAxes(Pc& pc, TolscanState& state);

// The selected element's heading and record on rows 2 and 3, the heading
// band inverted and the rectangle around them; second = 1 for a
// comparison. Leaves the plot area as the viewport.
void showElementHeader(Pc& pc, TolscanState& state, int second);

// The plot area with the curve's world window (x 0 ... fineCount, y the
// state's lowerResponse ... upperResponse).
void setCurveWindow(Display& d, const TolscanState& state, int fineCount);
// The y labels at column 1 with the "+" prefix.
void drawYLabels(Display& d, const TolscanState& state);
// The zero line from x = 0 to fineCount.
void drawZeroLine(Display& d, const TolscanState& state, int fineCount);
// The curve in the default colour, from the left edge at y = 0 through every
// fine point that has a value; gaps where there is none.
void drawCurve(Display& d, const SensitivityCurve& curve);
// A small X at every sweep point that has a value.
void drawPointMarks(Display& d, const TolscanState& state, const SensitivityValues& values,
                    int fineCount);

// The header, the sweep (when outdated), the refined curve into `curve`, the
// automatic y range (unless the y axis is manual or a comparison is being
// drawn), window, y labels, zero line, curve, marks and a beep.
void plotSensitivity(Pc& pc, TolscanState& state, SensitivityCurve& curve, int second);

// The first graph again from what the viewer keeps (its fine curve and its
// copy of the sweep values), with the y range unchanged: after a comparison
// that was not drawn.
void redrawGraph(Pc& pc, TolscanState& state, const SensitivityCurve& curve,
                 const SensitivityValues& values);

}  // namespace koru
