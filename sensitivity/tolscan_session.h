// tolscan's own steps around the common start-up and exit: after
// DATAFILE.DAT is read, the nodes of the element table are numbered, the
// circuit matrix is read from MATRIX.DAT in the data directory and the
// sweep settings are taken from block entries 28 ... 31; before DATAFILE.DAT
// is written back, the settings go into the same entries and nodeCount
// becomes the number of distinct nodes found by the numbering.
//
// The element records are written with the node numbers as they were read
// (not renumbered): block entries 4 and 5 name the output nodes in the
// file's numbering, so a renumbered table would no longer match them.
#pragma once

#include <string>

#include "sensitivity/tolscan_state.h"

namespace koru {

// dataPath followed directly by "MATRIX.DAT".
std::string matrixFilePath(const std::string& dataPath);

// Numbers the nodes (buildNodeIndex), reads MATRIX.DAT sized for them,
// checks that it and DATAFILE.DAT describe the same network
// (analysis/network_agreement.h) and loads the sweep settings. A
// function without element records (typed in, or a complement written by
// dualfn) is a FatalError saying that it has no circuit and how to import
// one; a missing or malformed MATRIX.DAT, or one whose size cannot hold the
// nodes, is a FatalError naming file, line and item; a pair that disagrees
// is a FatalError naming both files and how to make them agree.
void loadTolscanData(Pc& pc, TolscanState& state);

// Stores entries 28 ... 31 from the sweep settings and the recomputed
// nodeCount into the model that Exit writes. (Entry 11 is set by the
// response parameters form when a value changed.)
void storeTolscanSettings(TolscanState& state);

}  // namespace koru
