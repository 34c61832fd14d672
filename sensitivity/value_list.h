// The lists of the sensitivity of |H(jw)| over the frequency grid: on the
// screen, 22 rows a page, with the offer to save the values as a .GRF file
// at the end; and on the printer, with its heading, in one run.
//
// Row layout: the point number (general number form), then the frequency
// and the sensitivity, each in "   ##.#######^^^^        ". On the screen
// the frequency starts at the next print zone (column 15), on the printer at
// column 16. While sweepOutdated is set each list computes every value as
// it lists it (and leaves the flag set: only the graph's sweep clears it).
//
// A point whose value could not be computed (Y(jw) singular to single
// precision, or H(jw) = 0, where the relative change of |H| is undefined)
// shows "*** no value ***" in the sensitivity field, and the .GRF file has
// no line for it: a number there would be taken for a computed value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/graph_data.h"
#include "sensitivity/tolscan_state.h"

namespace koru {

// Rows a page of the screen list.
inline constexpr int kValueRowsPerPage = 22;

// The field of a point without a value (as wide as the picture field).
extern const char* const kNoValueField;

// "Num", at the next print zone "   FREQUENCY (label)", at `column` the
// word "SENSITIVITY" (screen list: 43, printed list: 45).
std::string valueListHeading(std::string_view frequencyLabel, int column);

// The frequency and the value in their picture fields (or the mark).
std::string valueFields(float frequency, float value, bool available);
// A row of the screen list and one of the printed list.
std::string screenValueRow(int i, float frequency, float value, bool available);
std::string printedValueRow(int i, float frequency, float value, bool available);

// The .GRF lines: grid frequency times the normalizing frequency, the
// value; no line for a point without a value.
std::vector<GraphLine> sensitivityGraphLines(const std::vector<float>& frequencies,
                                             float normalizingFrequency,
                                             const SensitivityValues& values);

// The printed heading after the 27, 65, 13, 10 preamble: the title from
// column 20, "File:" and the file name with "Title: " from column 25, a rule,
// the column heading, a rule; each line ended by CR LF.
std::string printedValueListHeading(const NetworkFunction& nf, std::string_view frequencyLabel);

// "Display List of Values" and "Print List of Values" of the |H(jw)| menu.
void showValueList(Pc& pc, TolscanState& state);
void printValueList(Pc& pc, TolscanState& state);

}  // namespace koru
