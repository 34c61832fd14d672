// The |H(jw)| menu of tolscan: the sensitivity graph, the response
// parameters form, the value lists on the screen and on the printer, the
// save of the circuit matrix as a .SNS file, and Exit back to the main menu.
// Every visit asks for the response parameters once, before the first graph
// or list.
//
// "Save Data on Disk" writes the matrix to sourceFile without its last four
// characters followed by ".SNS", in the current directory. A sourceFile
// shorter than four characters loses only an extension it has ("A.C" ->
// "A.SNS", "AB" -> "AB.SNS"); where no base name is left at all (an empty
// sourceFile, or ".CIR") the name is "TOLSCAN.SNS". A file that cannot be
// written is reported on the screen (the old file stays whole).
#pragma once

#include <string>
#include <string_view>

#include "sensitivity/tolscan_state.h"

namespace koru {

// The name "Save Data on Disk" writes: the base name of `sourceFile`
// without its last four characters, followed by ".SNS". Only the base name
// is kept (a folder or drive in the source-file field is dropped), so the
// file always goes to the current directory, whatever the data file says.
std::string sensitivityDataName(std::string_view sourceFile);

void runHMenu(Pc& pc, TolscanState& state);

}  // namespace koru
