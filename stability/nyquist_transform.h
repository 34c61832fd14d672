// The geometry of the Nyquist plot: the end rows of the response table for
// w -> 0 and w -> infinity, the automatic extents of the data window, and the
// compressing transform from polar form (magnitude, phase) to window
// coordinates.
//
// With an axis factor k above 2 the distance from the origin is compressed
// logarithmically, r = c ln(k^2 |a| + 1) with c = E / ln(k^2 E + 1), so the
// extent E maps onto itself and a large swing and the critical region fit on
// one screen. With k <= 2 the transform is the identity in polar form.
//
// Infinite magnitudes (infinityMark, anything above it, not a number) are
// never passed to the transform: curvePoint draws them at edge(phase), the
// point on the ellipse inscribed in the window.
#pragma once

#include "common/network_function.h"
#include "stability/response.h"

namespace koru {

// Half width and half height of the data window: x runs from -xExtent to
// xExtent, y from -yExtent to yExtent. Never 0, never not a number.
struct PlotExtents {
    float xExtent = 1;
    float yExtent = 1;
};

// What the transform needs: the extents and the axis factors kx, ky (the
// xAxisScale and yAxisScale of the sweep settings).
struct PlotFrame {
    float xExtent = 1;
    float yExtent = 1;
    int kx = 2;
    int ky = 2;
};

struct PlotPoint {
    float x = 0;
    float y = 0;
};

// Index of the lowest coefficient that is not 0 (0 when all are 0).
int lowestNonZeroIndex(const std::vector<double>& coefficients);

// Degree of a coefficient list as held (its size - 1, 0 when empty).
int degreeOf(const std::vector<double>& coefficients);

// Fills the four ends of the table from the coefficients (rows 1, 2, N + 3
// and N + 4 of the classic table): atZero the point at w = 0, leavingZero
// the direction in which the curve leaves it, approachingInfinity the
// direction in which it approaches w = infinity, atInfinity that point.
// Returns the automatic extents over the grid points.
PlotExtents computeEndRows(ResponseTable& table, const NetworkFunction& fn);

// The largest |real part| and |imaginary part| over the grid rows, each
// rounded up to one significant digit (0 becomes 1). Rows with an infinite
// magnitude are left out; they are drawn at the window edge.
PlotExtents automaticExtents(const ResponseTable& table);

// One significant digit, always stepping up: 3.7 -> 4, 4 -> 5, 0.23 -> 0.3,
// 120 -> 200. 0 or not a number gives 1; values above 1E+37 count as 1E+37,
// so the window width 2E stays a finite single.
float roundExtentUp(float extent);

// Window coordinates of the point (magnitude, phase in degrees) with axis
// factor k and extent E of that axis.
float toPlotX(float magnitude, float phase, int k, float extent);
float toPlotY(float magnitude, float phase, int k, float extent);

PlotPoint toPlot(const PlotFrame& frame, float magnitude, float phase);

// edge(t) = (toPlotX(xExtent, t), toPlotY(yExtent, t)).
PlotPoint edgePoint(const PlotFrame& frame, float phase);

// The point at which a curve value is drawn: edge(phase) for an infinite
// magnitude, the transformed point otherwise.
PlotPoint curvePoint(const PlotFrame& frame, float magnitude, float phase);

}  // namespace koru
