/*
 * Prints the graph screen by lifting the viewport and window for the dump, then sets the curve's
 * window again for the viewer's later drawing.
 */
#include "sensitivity/graph_print.h"

#include "sensitivity/sensitivity_graph.h"

namespace koru {

GraphDump sensitivityGraphDump(const TolscanState& state) {
    const DisplaySettings& ds = state.session.display;
    return tolscanGraphDump(ds);
}

void printGraph(Pc& pc, TolscanState& state, int fineCount) {
    Display& d = pc.display();
    d.resetViewport();
    d.resetWindow();
    dumpGraph(pc, sensitivityGraphDump(state));
    setCurveWindow(d, state, fineCount);
}

}  // namespace koru
