// The printout of the sensitivity graph: the whole graph screen as a
// bit image on the dot-matrix printer (pixel columns 1 ... 639 x xScale and
// rows 1 ... 199 x yScale), density 6 in the 30-row mode and 1 otherwise, a
// left margin of 4 / xScale blanks, no title lines. The prompt is written
// on row 1 from column 26 (over the viewer's legend, which the viewer draws
// again afterwards).
#pragma once

#include "common/printer_output.h"
#include "sensitivity/tolscan_state.h"

namespace koru {

// The dump for the state's display settings.
GraphDump sensitivityGraphDump(const TolscanState& state);

// Prints the graph; the viewport is the whole screen for the dump and the
// plot area with the curve's window afterwards (fineCount x units).
void printGraph(Pc& pc, TolscanState& state, int fineCount);

}  // namespace koru
