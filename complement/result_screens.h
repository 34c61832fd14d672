// The screens of a complement computation: one scrolling log in the text
// window of rows 2 ... 25 under the title bar of the menu screen.
//
// Headings on row 25 are written in 0 on 7 filled to column 80, then the
// colours go back to 7 on 8 and a line end scrolls them up as the next lines
// come. Status lines are written the same way without the line end and
// without resetting the colours; the next heading overwrites them. Numbers
// are in the general number form, doubles with "D" exponents.
#pragma once

#include <string>
#include <vector>

#include "analysis/complement.h"
#include "complement/dualfn_state.h"
#include "platform/pc.h"

namespace koru {

// One whole computation of the given type on the screen: the accuracy
// prompt, the list of C, the zeros, the selected zeros, the coefficients
// and the final key wait. The result is kept in `state` only when a
// numerator was computed. Functions of degree above 10 are refused with a
// message. Leaves the text window at rows 2 ... 25.
void computeComplement(Pc& pc, DualfnState& state, FunctionType type);

// The accuracy prompt; returns the accuracy of this computation.
Accuracy askAccuracy(Pc& pc);

void showDifferenceList(Display& d, const DifferencePolynomial& c);
// " Computation of Zeros and Poles."  ...  "Please Wait..."
void showZeroSearchStatus(Display& d);
// The two tones and the four rows 22 ... 25 of a failed search.
void showRootFinderReport(Pc& pc, const RootSearchOutcome& outcome);
// The two message rows of a failure report (row 23 and row 24).
std::vector<std::string> rootFinderMessages(RootSearchStatus status);
void showZeroList(Display& d, const ZeroTable& zeros, int count);
void showSelectedZeros(Display& d, const std::vector<Root>& zeros);
void showCoefficientStatus(Display& d);
void showCoefficients(Display& d, const ComplementNumerator& nc);
// The lines written before the final prompt: that the companion matrix's
// zeros replaced the Newton zeros that missed the check, and what a failed
// check means
// (no complement exists, or accuracy was lost and what to try).
std::vector<std::string> resultNotes(const ComplementComputation& r, const Accuracy& accuracy);
// " Press a Key to Continue..." on row 25 and a wait for one key.
void waitForKeyPrompt(Pc& pc);

}  // namespace koru
