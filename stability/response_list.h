// loopcheck's "Display List of Values": the frequency response over the grid,
// one line per point, 22 lines a page, and at the end the offer to save the
// listed values as a .GRF file.
//
// Line layout (the same on the printer):
//   the number i as integers print (" 12 ") and ".", at column 10 the grid
//   value with "##.#####^^^^", at column 35 the decibels with
//   "(  +####.#####", at column 60 the shown phase with "+###.###  )".
// Where P(jx) has no finite decibel value the decibel field says so:
// "(    +infinity" for a pole on the axis (|D(jx)| = 0, or a magnitude beyond
// single precision), "(    -infinity" for |P| = 0, and "(    undefined"
// with a phase of "     ---  )" where N(jx) and D(jx) are both 0. The
// table keeps the magnitude as infinityMark for the plot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/graph_data.h"
#include "common/network_function.h"
#include "platform/pc.h"
#include "stability/response.h"

namespace koru {

// "Num      f (label)" and, at column 35, the column names.
std::string responseListHeading(std::string_view frequencyLabel);

// One line of the list for grid point i at grid value x.
std::string responseListLine(int i, float x, const Response& r);

// The .GRF lines of the listed values: grid value times the normalizing
// frequency, |P| of the point and its phase (0 ... 360).
std::vector<GraphLine> responseGraphLines(const std::vector<float>& grid, float normalizingFrequency,
                                          const ResponseTable& table);

// The list on the screen. Fills the points of `table` (recreated when
// its size does not match the grid); S or s at the end saves the values.
void showResponseList(Pc& pc, const NetworkFunction& fn, const std::vector<float>& grid,
                      ResponseTable& table, std::string_view frequencyLabel);

}  // namespace koru
