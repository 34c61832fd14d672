// Everything tolscan keeps for the whole run: the session of the common
// start-up and the program's own matrix, selection, tables and flags.
#pragma once

#include <string>
#include <vector>

#include "common/startup.h"
#include "common/sweep_form.h"
#include "circuit/circuit_matrix.h"
#include "circuit/derivative_stamp.h"
#include "circuit/node_index.h"
#include "sensitivity/sensitivity_sweep.h"

namespace koru {

struct TolscanState {
    Session session;
    // dataPath + "MATRIX.DAT".
    std::string matrixPath;

    // Highlighted choices of the three menus.
    int mainSelection = 1;
    int hMenuSelection = 1;
    int qwoSelection = 1;

    // No element has been chosen yet in this run.
    int elementNotSelected = 1;
    // The element whose value is varied (1-based), and the element number on
    // the first row of the selection page (1 + a multiple of 20).
    int selectedElement = 1;
    int pageTop = 1;

    // sensitivity.value does not belong to the current element, matrix or
    // grid; set by the selection, the form and a comparison, cleared only by
    // computeSweep.
    int sweepOutdated = 1;
    // The zero and pole lists have been sorted for the Q and wo screen.
    int rootsSorted = 0;
    // 1 until the response parameters form has been shown in this visit of
    // the |H(jw)| menu.
    int parametersPending = 1;
    // 1 while the Q and wo screen is copied to the printer.
    int printing = 0;
    // 1 while the curve of a comparison circuit is drawn over the graph: the
    // automatic y range of the first curve is then kept.
    int comparisonActive = 0;

    // The response parameters (block entries 28 ... 31) and the grid.
    FrequencySweep sweep;
    // Y(s) = G + s*C with its working storage, the node numbering of the
    // element table and the derivative stamp of the selected element.
    CircuitMatrix matrix;
    NodeIndexTable nodes;
    DerivativeStamp stamp;
    // The storage of the sweep's evaluations.
    SensitivityWorkspace work;
    // The sensitivity of |H(jw)| at the grid points.
    SensitivityValues sensitivity;

    // Path prefix of the comparison's file chooser, empty = current directory.
    std::string chooserPath;
};

}  // namespace koru
