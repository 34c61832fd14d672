// The layout of the gain and phase margins in the right panel: the section
// titles, headers and result lines with their rows, and for every result
// line the marker on the plot and its dashed leader to the line. Pure: the
// margins screen draws it twice, once to show and once, in colour 0, to
// erase the marks.
//
// Rows: row 3 holds the title "--- PHASE MARGINS ---"; every further line
// goes on the next row. A result line (frequency, decibels, shown phase) is
// marked by a circle of radius xExtent / 70 around its point (at the window
// edge for an infinite magnitude), and a leader runs from there to the right
// edge of the window at the height of the text row:
// (xExtent, yExtent - 2 yExtent (row - 2) / (23 textRowFactor)).
//
// Lines never go below `lastRow`: when the results do not fit, the two
// sections share the rows (the phase margins keep at least half when they
// need it), and a list that is cut ends with a "more..." line; results not
// listed are not marked either.
//
// Crossings at frequencies outside the plotted range are not listed; one
// line under the section says how many there are (" +2 outside the plotted
// range").
//
// When only negative-axis crossings exist, the gain section has the one
// header "f(...)   |P(jw)|(db)  TH" over them, not the "|H(jw)|" header of
// the positive list followed by it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stability/margins.h"
#include "stability/nyquist_transform.h"
#include "stability/panel_text.h"

namespace koru {

struct MarginMark {
    PlotPoint centre;
    float radius = 0;
    PlotPoint leaderEnd;
};

struct MarginsPanel {
    std::vector<PanelText> texts;
    // Rows whose band from column 51, 30 cells wide, is inverted (the two
    // section titles).
    std::vector<int> titleBands;
    std::vector<MarginMark> marks;
};

inline constexpr uint16_t leaderStyle = 0xF0F0;

// The header of a section: "f(" label ")   |H(jw)|(db)  TH" (or |P(jw)|).
std::string marginsHeader(std::string_view frequencyLabel, bool negativeAxis);

// The line that counts the crossings of a section outside the plotted range.
std::string outsideRangeText(int count);

// A result line: frequency, magnitude and phase fields.
std::string marginResultText(const MarginRow& row);

// Where the leader of a result line on `row` ends.
PlotPoint leaderEnd(const PlotFrame& frame, int row, float textRowFactor);

// The whole panel below the command title (row 1 is the caller's).
MarginsPanel layoutMarginsPanel(const Margins& margins, const PlotFrame& frame, float textRowFactor,
                                std::string_view frequencyLabel, int column, int lastRow);

}  // namespace koru
