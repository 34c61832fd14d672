// The cursor viewer of the sensitivity graph: a small circle on the curve,
// moved over the fine points 0 ... fineCount, with the point number, the
// frequency and the sensitivity of the point read out on row 5.
//
// Keys (for the moves the last character of the key counts, so PgUp, PgDn,
// Right and Left are also the plain capitals I, Q, M and K):
//   PgUp   ten points on, while there are ten more (s <= fineCount - 10)
//   PgDn   ten points back, from point 11 on
//   Right  one point on, the curve segment passed redrawn in colour 1
//   Left   one point back, likewise
//   L      comparison with a saved circuit (sensitivity/comparison.h)
//   P      the graph to the printer
//   Esc    back to the text screen
// Every other key, and a move whose condition fails, is ignored.
//
// The viewer keeps a copy of the sweep values and puts it back when it is
// left (a comparison overwrites them with the compared circuit's).
//
// Choices made here:
// - L and P are compared as whole keys: the Down arrow, whose scan-code
//   character is also P, does not start a printout (as in loopcheck).
// - A fine point without a value (next to a sweep point that could not be
//   computed) reads "no value" and shows no circle.
// - After a printout the circle at the old place is erased before the
//   cursor starts again at point 0, so that only one cursor is shown.
// - The frequency unit on row 5 is followed by blanks up to column 54, so
//   that no digit of the sweep's point counter stays beside it.
#pragma once

#include <string>

#include "sensitivity/sensitivity_graph.h"

namespace koru {

enum class ViewerKey { None, TenOn, TenBack, OneOn, OneBack, Load, Print, Exit };

ViewerKey viewerKey(const std::string& key);

// The cursor point after a move key: the new point, or s itself when the
// move's condition fails (or the key is no move).
int moveCursor(int s, int fineCount, ViewerKey key);

// Runs the viewer on the graph just drawn; returns in text mode (mode 0)
// with the sweep values as they were on entry.
void viewGraph(Pc& pc, TolscanState& state, SensitivityCurve& curve);

// The "Sensitivity Graph " choice after the response parameters: the axes,
// the curve and the viewer.
void runSensitivityGraph(Pc& pc, TolscanState& state);

}  // namespace koru
