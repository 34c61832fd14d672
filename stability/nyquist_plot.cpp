#include "stability/nyquist_plot.h"

#include <cmath>

#include "common/nearest_integer.h"
#include "common/number_format.h"
#include "common/screen_kit.h"
#include "stability/response.h"

namespace koru {

namespace {

int modeOf(const Session& session) { return nearestInteger(session.display.graphicsMode); }

void lineTo(Display& d, PlotPoint p) { d.lineTo(p.x, p.y); }
void dotAt(Display& d, PlotPoint p) { d.point(p.x, p.y); }

// Frame, axes, ticks and labels, drawn in the provisional window -10 ... 10
// over the plot area (base x 0 ... 395, y 16 ... 191).
void drawFrameAndAxes(Display& d, const Session& s) {
    d.resetViewport();
    d.resetWindow();
    d.box(basePixelX(s, 399), basePixelY(s, 9), basePixelX(s, 639), basePixelY(s, 200), 1);

    d.setViewport(basePixelX(s, 0), basePixelY(s, 16), basePixelX(s, 395), basePixelY(s, 191));
    d.setWindow(-10, -10, 10, 10, true);
    // About one pixel in window units: the vertical axis and the x ticks are
    // drawn twice side by side, so they are as wide as they are high.
    const double tx = 20.0 / (395.0 * double(s.display.xScale));
    const double ty = 20.0 / (170.0 * double(s.display.yScale));
    d.line(0, 10, 0, -10);
    d.line(tx, 10, tx, -10);
    d.line(-10, 0, 10, 0);
    for (int t = -10; t <= 12; t += 2) {
        d.line(t, 0, t, 2 * ty);
        d.line(t + tx, 0, t + tx, 2 * ty);
    }
    for (int t = -10; t <= 12; t += 2) d.line(0, t, 4 * tx, t);

    writeScreenText(d, scaledRow(s, 2), 25, "Im H");
    writeScreenText(d, nearestInteger(13.0 * double(s.textRowFactor) - 1.0), 46, "Re H");
}

}  // namespace

int basePixelX(const Session& session, double x) { return nearestInteger(x * double(session.display.xScale)); }

int basePixelY(const Session& session, double y) { return nearestInteger(y * double(session.display.yScale)); }

int scaledRow(const Session& session, double row) { return nearestInteger(row * double(session.textRowFactor)); }

PlotFrame plotFrame(const LoopcheckState& state) {
    return PlotFrame{state.extents.xExtent, state.extents.yExtent, state.sweep.settings.xAxisScale,
                     state.sweep.settings.yAxisScale};
}

void selectPlotArea(Display& d, const LoopcheckState& state) {
    const Session& s = state.session;
    d.setViewport(basePixelX(s, 0), basePixelY(s, 16), basePixelX(s, 395), basePixelY(s, 190));
    d.setWindow(-state.extents.xExtent, -state.extents.yExtent, state.extents.xExtent,
                state.extents.yExtent, true);
}

void writeScreenText(Display& d, int row, int column, std::string_view cp437) {
    if (column < 1 || column > d.columns() || row < 1 || row > d.rows()) return;
    const size_t room = static_cast<size_t>(d.columns() - column + 1);
    writeAt(d, row, column, cp437.substr(0, room));
}

void invertBand(Display& d, const LoopcheckState& state, int row, int column, int width) {
    const Session& s = state.session;
    const double xs = s.display.xScale;
    const double ys = double(s.display.yScale) / double(s.textRowFactor);
    const int x0 = nearestInteger((8.0 * column - 8.0) * xs);
    const int x1 = nearestInteger((8.0 * (column + width) - 8.0) * xs - 1.0);
    const int y0 = nearestInteger((8.0 * row - 8.0) * ys);
    const int y1 = nearestInteger(8.0 * row * ys - 1.0);
    d.writeBlockInverted(x0, y0, d.readBlock(x0, y0, x1, y1));
    selectPlotArea(d, state);
}

void drawResponseCurve(Display& d, const PlotFrame& frame, const ResponseTable& table) {
    const int n = table.pointCount();
    if (n < 1) return;
    auto at = [&](const Response& row) { return curvePoint(frame, row.magnitude, row.phase); };
    auto edge = [&](const Response& row) { return edgePoint(frame, row.phase); };
    const Response& first = table.points.front();
    const Response& last = table.points.back();

    // Positive frequencies: a dot at grid point 1, lines through the rest.
    dotAt(d, at(first));
    for (size_t k = 1; k < table.points.size(); ++k) lineTo(d, at(table.points[k]));

    // The mirror image of the first point (negative frequencies start there).
    dotAt(d, curvePoint(frame, first.magnitude, -first.phase));

    // w -> 0: from the edge along the direction it leaves in when P(0) is
    // infinite, else from the point P(0); then on to grid point 1.
    if (isInfiniteMagnitude(table.atZero.magnitude)) {
        dotAt(d, edge(table.atZero));
        lineTo(d, edge(table.leavingZero));
    } else {
        dotAt(d, at(table.atZero));
    }
    lineTo(d, at(first));

    // w -> infinity: from the last grid point to the limit point, through
    // the edge in the direction of approach when the limit is infinite.
    dotAt(d, at(last));
    if (isInfiniteMagnitude(table.atInfinity.magnitude)) {
        lineTo(d, edge(table.approachingInfinity));
        lineTo(d, edge(table.atInfinity));
    } else {
        lineTo(d, at(table.atInfinity));
    }
}

void drawOverlayCurve(Display& d, const PlotFrame& frame, const NetworkFunction& fn,
                      const std::vector<float>& grid) {
    for (size_t i = 0; i < grid.size(); ++i) {
        const Response r = evaluateResponse(fn, grid[i]);
        const PlotPoint p = curvePoint(frame, r.magnitude, r.phase);
        if (i == 0)
            dotAt(d, p);
        else
            lineTo(d, p);
    }
}

void drawNyquistPlot(Pc& pc, LoopcheckState& state, bool recompute) {
    Display& d = pc.display();
    const Session& s = state.session;
    if (!d.graphics() || d.mode().number != modeOf(s)) d.setMode(modeOf(s));
    d.resetTextWindow();
    d.resetViewport();
    d.resetWindow();

    writeScreenText(d, 1, 1, "File:" + s.model.sourceFile);
    writeScreenText(d, 1, 52, " ****  NYQUIST PLOT  ****   ");
    invertBand(d, state, 1, 51, 30);
    writeScreenText(d, 3, 51, "    PLEASE WAIT... ");
    if (recompute) pc.present();

    drawFrameAndAxes(d, s);

    if (recompute) {
        fillResponseTable(state.responses, s.model, state.sweep.frequencies);
        state.extents = computeEndRows(state.responses, s.model);
    }

    // The data window over the same plot area.
    d.setWindow(-state.extents.xExtent, -state.extents.yExtent, state.extents.xExtent,
                state.extents.yExtent, true);
    const int scaleRow = scaledRow(s, 25);
    writeScreenText(d, scaleRow, 1, "x-axis scale:" + formatSingle(state.extents.xExtent / 5.0f));
    writeScreenText(d, scaleRow, 30, "y-axis scale:" + formatSingle(state.extents.yExtent / 5.0f));

    drawResponseCurve(d, plotFrame(state), state.responses);
}

}  // namespace koru
