// The layout of the realizability test in the right panel, as pages: the
// list of poles, then one page per failed test with its message, the last
// page ending with the verdict. The screen waits for a key after every page
// and blanks the rows below the list header (row 7 down to the key prompt)
// before the next page. Pure: the realizability screen writes it.
//
// Page 1: row 3 " Poles Of Network Function", row 5 the column header, row
// 6 a rule, one pole per row from row 7 (real and imaginary part).
// A pole page: rows 3 and 4 hold the message, the poles follow from row 7.
// The degree page: its four lines (an empty one first) from row 3.
// Every message page first blanks rows 3 and 4 (and the degree page rows 5
// and 6 too), so that no tail of an earlier, longer title stays behind.
// Lists end above `verdictRow`; when they do not fit, with a "more..." line.
#pragma once

#include <vector>

#include "common/network_function.h"
#include "stability/panel_text.h"
#include "stability/realizability.h"

namespace koru {

struct RealizabilityPage {
    std::vector<PanelText> texts;
};

inline const std::string realizabilityPrompt = " Press a Key to Continue";

// The verdict line: " The network is UNSTABLE   " or " The network is STABLE     ".
std::string realizabilityVerdict(const RealizabilityReport& report);

std::vector<RealizabilityPage> layoutRealizability(const NetworkFunction& fn,
                                                   const RealizabilityReport& report, int column,
                                                   int verdictRow);

}  // namespace koru
