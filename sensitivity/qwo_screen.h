// The Q and wo menu and screen: for every zero and pole of the network
// function its Q and wo and their sensitivities to the selected element,
// on the screen and, from "Print List of Values", line by line on the
// printer as well.
//
// A row: the root number and the root's two parts
// ("##. +#.####^^^^ +#.####^^^^" for zeros, "##. +##.###^^^^ +##.###^^^^"
// for poles), then
//   a root exactly at the origin:     "   ----", " ----", "----", "----"
//   the conjugate of the row above:   "     >>", "   >>", "  >>", ">>"
//   any other root:                   Q, wo, S(Q), S(wo) in
//                                     "  ##.####^^^^" (S(wo) "   ##.####^^^^"),
//                                     Q and S(Q) "   infinite  " on the
//                                     imaginary axis
// the second and third marks at the next print zones, the fourth at column
// 72. Where dp/dx cannot be computed (Y(p) singular, or a result that is not
// a finite number) S(Q) and S(wo) show "no value" in their fields.
//
// The root lists are sorted once per run (sortRoots), the first time the
// screen is shown; the sorted order is the one Exit writes to DATAFILE.DAT.
// Rows 6 ... 25 scroll. After every pole row that leaves the cursor below
// row 22 the screen pauses (" Press a Key to Continue..", a beep, a key
// unless printing) and then moves the list ten rows up; a last pause ends
// the screen.
#pragma once

#include <string>
#include <string_view>

#include "sensitivity/qwo.h"
#include "sensitivity/tolscan_state.h"

namespace koru {

// The 80-character heading of a root list ("Zeros" or "Poles").
std::string qwoHeading(std::string_view word);
// The complete row of root number v (zeros or poles format).
std::string qwoRowText(int v, const QwoRow& row, bool pole);
// The element heading and the selected element's row (from column 1; the
// screen shows them from column 2, so the first blank is not part of it).
std::string qwoElementHeading();
std::string qwoElementRow(const TolscanState& state);

// The screen; with state.printing set, also the printer copy.
void showQwoScreen(Pc& pc, TolscanState& state);
void runQwoMenu(Pc& pc, TolscanState& state);

}  // namespace koru
