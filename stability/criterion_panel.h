// The layout of the Nyquist criterion table in the right panel: the three
// header lines and one row per interval of 1/K, the upper bound from the
// panel column, the lower bound from column 63 and the verdict ("YES" or
// "NO ") from column 77. Pure: the criterion screen writes it.
//
// The table never goes below `lastRow`: when its rows do not fit, the last
// row that fits becomes a "more..." line.
#pragma once

#include <vector>

#include "stability/criterion.h"
#include "stability/panel_text.h"

namespace koru {

inline constexpr int criterionLowerColumn = 63;
inline constexpr int criterionVerdictColumn = 77;

// The header line between the two rules: arrows down over the two bounds.
std::string criterionHeader();

// Header lines from `firstRow`, then the rows of the table.
std::vector<PanelText> layoutCriterionTable(const std::vector<CriterionRow>& rows, int column,
                                            int firstRow, int lastRow);

}  // namespace koru
