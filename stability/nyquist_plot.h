// The Nyquist plot screen: P(jw) in the complex plane on the graphics screen
// of the display settings, with the compressing transform of
// stability/nyquist_transform.h.
//
// Layout (640 x 200 base grid, every x multiplied by xScale and every y by
// yScale; text rows laid out for 25 rows multiplied by textRowFactor):
//   plot area     x 0 ... 395, y 16 ... 191 (the curve is clipped to it)
//   panel frame   box x 399 ... 639, y 9 ... 200 in colour 1
//   panel         text columns 51 ... 80 (panelColumn)
//   scale line    scaled row 25: "x-axis scale:" at column 1, "y-axis
//                 scale:" at column 30, each extent / 5
// The axes and their ticks are drawn in a provisional window of -10 ... 10,
// so the ticks mark fifths of each half axis whatever the extents are; the
// curve is then drawn in the data window -xExtent ... xExtent by -yExtent
// ... yExtent (y up).
//
// A magnitude without a finite value (infinityMark, above it, or not a
// number: a pole on the frequency axis at a grid point, an end row at w = 0
// or w = infinity) is drawn at the window edge in its direction, edge(t),
// and never passed to the transform; the automatic extents leave such rows
// out and are never 0 or not a number.
//
// The plot exists only as pixels: later commands draw over it and erase their
// own marks by drawing them again in colour 0.
#pragma once

#include <string_view>
#include <vector>

#include "common/network_function.h"
#include "platform/pc.h"
#include "stability/loopcheck_state.h"
#include "stability/nyquist_transform.h"

namespace koru {

// Every text of the right panel starts in this column.
inline constexpr int panelColumn = 51;

// Pixels of a base-grid position: x * xScale, y * yScale, nearest integer.
int basePixelX(const Session& session, double x);
int basePixelY(const Session& session, double y);
// A text row laid out for 25 rows on the graphics screen: row *
// textRowFactor, nearest integer.
int scaledRow(const Session& session, double row);

// What the transform needs: the extents and the axis factors kx, ky.
PlotFrame plotFrame(const LoopcheckState& state);

// The plot area as the commands use it (base x 0 ... 395, y 16 ... 190)
// with the data window +-xExtent, +-yExtent, y up.
void selectPlotArea(Display& d, const LoopcheckState& state);

// Text of the graphics screen at (row, column), cut at the right edge of the
// screen: a panel text never wraps onto the plot area.
void writeScreenText(Display& d, int row, int column, std::string_view cp437);

// Inverts the pixels of `width` text cells of one row (a highlighted title,
// the menu bar); twice restores them. The rectangle is x (8 column - 8) *
// xScale ... (8 (column + width) - 8) * xScale - 1 and y (8 row - 8) *
// yScale / textRowFactor ... 8 row * yScale / textRowFactor - 1 in screen
// pixels. Leaves the plot area selected.
void invertBand(Display& d, const LoopcheckState& state, int row, int column, int width);

// Draws the whole plot screen: title, panel frame, axes, labels, scale line
// and the curve closed at both ends by the end rows. With recompute, rows 3
// ... N + 2 of the response table are evaluated afresh over the grid, the
// end rows filled and the extents set automatically first; without, the
// table and the extents are drawn as they stand. Switches to the graphics
// mode when it is not active (which clears the screen); an active graphics
// screen keeps its contents.
void drawNyquistPlot(Pc& pc, LoopcheckState& state, bool recompute);

// The curve of the table's grid rows and end rows in the current window.
void drawResponseCurve(Display& d, const PlotFrame& frame, const ResponseTable& table);

// The curve for positive frequencies of another function over the same grid
// and in the same window (the overlay): a dot at grid point 1, then lines
// through points 2 ... N. The response table is not touched.
void drawOverlayCurve(Display& d, const PlotFrame& frame, const NetworkFunction& fn,
                      const std::vector<float>& grid);

}  // namespace koru
