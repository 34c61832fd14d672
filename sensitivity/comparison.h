// The comparison of the sensitivity graph (key L of the viewer): the curve of
// another saved circuit drawn over the first one.
//
// 1. The sweep is marked outdated and the current network function is
//    written to DATAFILE.DAT (with tolscan's settings in it).
// 2. The file chooser on "*.SNS". The chosen file is read as a circuit
//    matrix, the file of the same name without its extension followed by
//    "_AC" as its network function; its nodes are numbered.
// 3. Element selection on the loaded circuit (starting at element 1).
// 4. The axes again, "First File:" with the first circuit's file and
//    element on row 4, the first curve again with the y range unchanged,
//    then the loaded circuit's sweep and curve with its header in the
//    rectangle that also encloses row 4.
// 5. MATRIX.DAT and DATAFILE.DAT are read again, the nodes numbered and
//    the stamp of the first circuit's element built again.
//
// Esc in the chooser leaves the viewer. Ways that draw no comparison and
// bring the first graph back (the state restored first):
// - DATAFILE.DAT cannot be written: nothing is loaded, a message says so.
// - The .SNS file or its "_AC" companion is missing or malformed (or the
//   matrix is too small for the companion's nodes): a message names the
//   file, the line and the item; the first circuit was never replaced.
// - Esc in the element selection: the comparison is abandoned (the loaded
//   circuit has no stamp of its own to sweep with).
// A failure to read MATRIX.DAT or DATAFILE.DAT again ends the program with
// a message naming the file (the first circuit cannot be restored).
#pragma once

#include <string>

#include "sensitivity/sensitivity_graph.h"

namespace koru {

// The companion network-function file of a chosen .SNS file: the name
// without its last four characters (the dot and the extension) followed
// by "_AC".
std::string companionName(const std::string& matrixName);

// A circuit read for a comparison, not yet in use.
struct ComparisonCircuit {
    NetworkFunction model;
    NodeIndexTable nodes;
    CircuitMatrix matrix;
};

// Reads the companion network function, numbers its nodes (starting from
// `previous`, whose output indices stay where the new file's output nodes
// match no node) and reads the matrix sized for them. Throws DataFileError
// naming the file, and FatalError naming both files when the matrix and the
// function describe different networks (analysis/network_agreement.h).
ComparisonCircuit loadComparisonCircuit(const DosFiles& files, const std::string& matrixName,
                                        const NodeIndexTable& previous);

enum class ComparisonResult {
    Drawn,      // the comparison curve is on the graph
    NotDrawn,   // the first graph was drawn again (a message was shown)
    Cancelled,  // Esc in the chooser: the viewer is left
};

// Runs the comparison over the graph of `first` (the viewer's fine curve)
// and `firstValues` (its copy of the sweep values). The state's circuit,
// selection and page are the first circuit's again on return.
ComparisonResult runComparison(Pc& pc, TolscanState& state, const SensitivityCurve& first,
                               const SensitivityValues& firstValues);

}  // namespace koru
