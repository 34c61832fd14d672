// Graph-data files (.GRF): the list of computed values saved for use
// outside the suite. Text lines written with the rules of the data files
// (items separated by commas, shortest digits, CR LF), one line per sweep
// point, no header:
//   tolscan    frequency x entry 2 (hertz), sensitivity
//   loopcheck  frequency x entry 2 (hertz), |P| (linear), phase 0 ... 360
//
// saveGraphData asks for the name on the legend row (a proposal made from
// the sourceFile), says " Saving..." and writes the file atomically: a
// failed write leaves no half-written file and is reported on the legend
// row until a key is pressed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace koru {

// The items of one line, in order.
using GraphLine = std::vector<float>;

// One line per grid point: frequency i times the normalizing frequency, then
// values[i - 1] (tolscan's form).
std::vector<GraphLine> graphLines(const std::vector<float>& frequencies, float normalizingFrequency,
                                  const std::vector<float>& values);

// The bytes of a .GRF file. An item that is not a finite number cannot be
// written (no reader takes it): returns false and names the line and item.
bool graphDataBytes(const std::vector<GraphLine>& lines, std::string& bytes, std::string* error = nullptr);

// The proposed name: sourceFile without its last four characters (the dot
// and the extension) followed by ".GRF". A sourceFile shorter than four
// characters loses only an extension it has ("A.C" -> "A.GRF",
// "AB" -> "AB.GRF"); where no base name is left the name is "GRAPH.GRF".
std::string proposedGraphName(std::string_view sourceFile);

// The save prompt and the write. Returns true when the file was written.
// A failure shows " Not saved: ..." on the legend row and waits for a key.
bool saveGraphData(Pc& pc, std::string_view sourceFile, const std::vector<GraphLine>& lines);

}  // namespace koru
