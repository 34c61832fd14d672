// The command loop of the Nyquist plot screen: the right panel with its
// frequency cursor and a menu of nine commands.
//
// The cursor walks the grid rows of the response table (3 ... N + 2) with
// Left/Right (one point) and PgUp/PgDn (ten points), showing the point
// number, the frequency, |P| and the shown phase, and a small circle on the
// curve. Up/Down move the highlight bar through the items with wrap-around;
// Enter runs the item, Esc leaves. Only the last character of a key is
// compared, so the capital letters H, P, K, M, I and Q act as the arrow and
// page keys do.
//
// Commands: realizability, margins, Nyquist criterion (their own screens),
// a dot grid (the second use erases it), a dashed circle through the origin
// with its centre on the real axis (centre 0 erases the last one), manual
// axis scales, the overlay of a second network function, the printout of
// the plot, and exit. After every command the panel is cleared and drawn
// again; marks on the plot stay until a command redraws the plot.
//
// Choices made here:
// - The loop waits for a key rather than polling without pause: no key and
//   an ignored key change nothing, so the two are the same to the user, and
//   an idle plot screen costs no processor time.
// - Panel texts are cut at column 80 rather than wrapped onto the plot: the
//   heading "f(" label ")     |H(jw)|    TH(" degree "d)" is longer than the
//   panel when the unit label is (x 1KHz), and its end would otherwise be
//   drawn over the top left of the plot.
// - The highlight bar covers the item's text row (as invertBand places a
//   row) across the menu area, x 400 ... 638. The window of the menu area
//   (y 0 ... 72 over base y 95 ... 168) put the bar up to 11 pixels above
//   its item in the 30-row mode and 1 or 2 pixels off in modes 3 and 10.
// - The field editors of the panel pad their value only up to column 80, so
//   nothing is written over the plot by a wrap.
// - "Load graphics data" stops with a message, and keeps the current
//   function and plot, when DATAFILE.DAT cannot be written (reading it back
//   afterwards would have lost the current function) or when the chosen
//   file cannot be read; the message names the file, line and item.
#pragma once

#include "common/printer_output.h"
#include "platform/pc.h"
#include "stability/loopcheck_state.h"

namespace koru {

// Runs the loop with the plot on the screen (drawNyquistPlot); returns when
// "  Exit " is chosen or Esc is pressed. The caller then goes back to text
// mode. The frequency cursor starts at the first grid point and the grid
// flag (block entry 0) at 0.
void nyquistMenu(Pc& pc, LoopcheckState& state);

// Prints a rectangle of the graphics screen given in base coordinates (the
// plot: 0, 0, 395, 194; the panel tables: 400, 0, 638, 180) as a bit image,
// with the "**** NYQUIST PLOT ****" title; under the plot (x2 < 400) a line
// with the two axis scales follows.
DumpResult printScreenRegion(Pc& pc, const LoopcheckState& state, int x1, int y1, int x2, int y2);

// The cursor (the index of its grid point, 0 ... N - 1) after a move of
// `step` points, kept within the grid.
int moveFrequencyCursor(int cursor, int step, int pointCount);
// The menu selection after a move of one item up (-1) or down (+1), with
// wrap-around over 1 ... count.
int wrapSelection(int selection, int step, int count);

// The commands of the menu that are specified with the loop. Each runs with
// the plot on the screen and the plot area selected.
void gridOnGraph(Pc& pc, LoopcheckState& state);
void circleOnGraph(Pc& pc, LoopcheckState& state);
void axesScale(Pc& pc, LoopcheckState& state);
void loadGraphicsData(Pc& pc, LoopcheckState& state);

}  // namespace koru
