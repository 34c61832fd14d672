/*
 * Takes one complement computation from the accuracy prompt to the last key wait and writes its
 * numbers as a scrolling log. computeComplement sets the order: refuse a degree, ask, solve, then
 * print, so the status lines are written when the results already exist. The show functions only
 * write to the display and rely on the text window that askAccuracy has set. The state changes in
 * one place, the keepResult call near the end.
 */
#include "complement/result_screens.h"

#include "common/number_format.h"
#include "common/screen_kit.h"
#include "complement/accuracy_entry.h"

namespace koru {

namespace {

constexpr int windowTop = 2, windowBottom = 25;

// The int widens to double exactly, so an index is printed in the same number form as the
// coefficients.
std::string integer(int value) { return formatDouble(value); }

// A line of the log in 7 on 8, ended by a line end.
void logLine(Display& d, const std::string& text) {
    d.print(text);
    d.newLine();
}

void heading(Display& d, const std::string& text) {
    d.setColor(kHighlightFg, kHighlightBg);
    d.locate(25, 1);
    d.print(text);
    padTo(d, 80);
    d.setColor(kNormalFg, kNormalBg);
    d.newLine();
}

void statusLine(Display& d, const std::string& text) {
    d.setColor(kHighlightFg, kHighlightBg);
    d.locate(25, 1);
    d.print(text);
    padTo(d, 80);
}

}  // namespace

// Repeats until parseAccuracyEntry accepts the line; a refused entry costs a beep and a hint below
// the frame.
Accuracy askAccuracy(Pc& pc) {
    Display& d = pc.display();
    d.setTextWindow(windowTop, windowBottom);
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    drawFrame(d, 10, 20, 12, 53);
    // Narrowed back to float to get the short form: the double holds 0.0010000000474974513, the
    // float prints as the .001 it came from.
    const std::string shownDefault = formatSingle(float(defaultAccuracy));
    d.locate(11, 21);
    d.print("Enter ACCURACY   :" + shownDefault);
    d.newLine();
    std::optional<double> entered;
    for (;;) {
        d.locate(11, 40);
        d.setCursorShape(0, 13);
        d.showCursor(true);
        // Up to column 52, inside the frame.
        entered = parseAccuracyEntry(pc.readLine(13));
        d.showCursor(false);
        if (entered) break;
        pc.beep();
        writeAt(d, 14, 20, "Not a number. Type a number such as .0001 or");
        writeAt(d, 15, 20, "press Enter alone for the default.");
        // The label's 18 characters fill columns 21 to 38, so the default goes back to column 39.
        // Padding to 52 wipes the refused entry and stops short of the frame's edge at 53.
        d.locate(11, 39);
        d.print(shownDefault);
        padTo(d, 52);
    }
    d.clear();
    return accuracyFromEntry(*entered);
}

void showDifferenceList(Display& d, const DifferencePolynomial& c) {
    d.setColor(kNormalFg, kNormalBg);
    d.newLine();
    // Steps by 2 because the odd coefficients of C are 0; this gives 11 lines, C(0) to C(20),
    // whatever the degree.
    for (int i = 0; i <= 20; i += 2)
        logLine(d, "C(" + integer(i) + ")=" + formatDouble(c[static_cast<size_t>(i)]));
}

void showZeroSearchStatus(Display& d) {
    statusLine(d, " Computation of Zeros and Poles.");
    // statusLine leaves the highlight colours set, so this text matches the bar it is written
    // into.
    d.locate(25, 60);
    d.print("Please Wait...");
    padTo(d, 80);
}

// Any status other than iterationLimit gives the second text, so call this for a failed search
// only. Both results have two rows, which showRootFinderReport indexes without a check.
std::vector<std::string> rootFinderMessages(RootSearchStatus status) {
    if (status == RootSearchStatus::iterationLimit)
        return {" Maximum number of iterations has been exceeded.", ""};
    return {" The interval size has been quartered 20 times and  the tolerance for functional",
            " eveluations is still not met."};
}

void showRootFinderReport(Pc& pc, const RootSearchOutcome& outcome) {
    pc.tone(500, 1);
    pc.tone(900, 1);
    Display& d = pc.display();
    const std::vector<std::string> messages = rootFinderMessages(outcome.status);
    const std::string rows[4] = {" *** ERROR in solve polynomial and rootfinder subroutine ",
                                 messages[0], messages[1], " Please Wait..."};
    d.setColor(kHighlightFg, kHighlightBg);
    // Rows 22 to 25 are written in place without a line end, so nothing scrolls here. The
    // highlight colours stay set until the next heading restores them.
    for (int r = 0; r < 4; ++r) {
        d.locate(22 + r, 1);
        d.print(rows[r]);
        padTo(d, 80);
    }
}

// Serves both the zeros not found and the final zeros; count must not exceed the size of the
// table, which is indexed unchecked.
void showZeroList(Display& d, const ZeroTable& zeros, int count) {
    heading(d, std::string(9, ' ') + " ***   ZEROS OF FUNCTION   *** ");
    for (int i = 0; i < count; ++i) {
        const Root& z = zeros.entries[static_cast<size_t>(i)];
        d.print(integer(i + 1) + "). " + formatDouble(z.re));  // numbered from 1 as shown
        d.locate(d.cursorRow(), 40);
        logLine(d, formatDouble(z.im));
    }
    d.newLine();
}

void showSelectedZeros(Display& d, const std::vector<Root>& zeros) {
    heading(d, "        ***  POSITIVE ZEROS OF FUNCTION  ***");
    for (const Root& z : zeros) {
        d.print(formatDouble(z.re));
        d.nextZone();
        logLine(d, formatDouble(z.im));
    }
    d.newLine();
}

void showCoefficientStatus(Display& d) {
    statusLine(d, " Computation Coefficients of Complementary Transfer Function.  Please Wait...");
}

void showCoefficients(Display& d, const ComplementNumerator& nc) {
    heading(d, "   ***  COEFFICIENTS OF COMPLEMENTARY TRANSFER FUNCTION (Numerator) ***");
    // Highest power first: degree 2 prints A(2), A(1), A(0). A(k) here belongs to s^k, whereas the
    // A(i) of expandZeros counts down from s^n.
    for (int k = nc.degree; k >= 0; --k)
        logLine(d, "A(" + integer(k) + ") =" + formatDouble(nc.c[static_cast<size_t>(k)]));
    d.newLine();
}

std::vector<std::string> resultNotes(const ComplementComputation& r, const Accuracy& accuracy) {
    std::vector<std::string> notes;
    if (r.zeroSource == ZeroSource::companionForAccuracy)
        notes.push_back(" The Newton zeros missed the check: zeros from the companion matrix instead.");
    if (r.check.passed()) return notes;
    const PowerCheck& c = r.check;
    // A gain above 1 leaves no room for a complement: |H| = 1.2 would need |Hc|^2 = 1 - 1.44 =
    // -0.44. No accuracy can change that, so the advice below is skipped.
    if (c.noComplement()) {
        notes.push_back(" No complement exists: |H(jw)| =" + formatSingle(float(c.largestGain)) + "at w =" +
                        formatSingle(float(c.gainFrequency)) + "is above 1.");
        return notes;
    }
    // Also false for NaN, so NaN, infinite and huge errors take the branch without a figure. The
    // bound keeps the cast within the range of float.
    if (c.error < 1E30)
        notes.push_back(" Accuracy lost: |Hc|^2+|H|^2 is off 1 by" + formatSingle(float(c.error)) + "at w =" +
                        formatSingle(float(c.errorFrequency)));
    else
        notes.push_back(" Accuracy lost: |Hc|^2+|H|^2 is not 1 at w =" + formatSingle(float(c.errorFrequency)));
    // The advice depends on the prompt: a typed value that dropped terms is named, another typed
    // value only points to the default, and with the default in use a different accuracy is
    // suggested.
    if (accuracy.typed && r.droppedByAccuracy > 0)
        notes.push_back(" ACCURACY" + formatSingle(float(*accuracy.typed)) +
                        "dropped terms of C; press Enter alone for the default.");
    else if (accuracy.typed)
        notes.push_back(" Press Enter alone at the ACCURACY prompt for the default.");
    else
        notes.push_back(" Try an ACCURACY that drops the tiny coefficients of C, or check N and D.");
    return notes;
}

void waitForKeyPrompt(Pc& pc) {
    Display& d = pc.display();
    d.setColor(kHighlightFg, kHighlightBg);
    d.locate(25, 1);
    d.print(" Press a Key to Continue...");
    padTo(d, 80);
    // The colours are restored without a line end, so the prompt stays on row 25 during the wait.
    d.setColor(kNormalFg, kNormalBg);
    pc.waitKey();
}

void computeComplement(Pc& pc, DualfnState& state, FunctionType type) {
    Display& d = pc.display();
    const NetworkFunction& model = state.session.model;

    if (auto refused = refusedDegreeMessage(model.numeratorDegree(), model.denominatorDegree())) {
        // askAccuracy has not run on this path, so the window, colours and clear are set up here.
        d.setTextWindow(windowTop, windowBottom);
        d.setColor(kNormalFg, kNormalBg);
        d.clear();
        writeAt(d, 11, 2, *refused);
        writeAt(d, 12, 2, "No complementary function is computed.");
        pc.beep();
        waitForKeyPrompt(pc);
        return;
    }

    const Accuracy accuracy = askAccuracy(pc);
    const ComplementInput input = complementInput(model);
    const ComplementComputation r = solveComplement(input, type, accuracy);

    showDifferenceList(d, r.difference);
    pc.beep();
    showZeroSearchStatus(d);
    // A failed search shows its fixed report and the zeros it could not
    // find; the companion matrix then gives the zeros, or nothing is
    // computed.
    if (r.search.failed()) {
        showRootFinderReport(pc, r.search);
        showZeroList(d, r.searchZeros, r.search.zerosNotFound);
    }
    if (r.failed()) {
        logLine(d, " The zeros were not all found: no complementary function is computed.");
        pc.beep();
        waitForKeyPrompt(pc);
        return;
    }
    // Only the replacement after a failed search is explained here; zeros replaced for accuracy
    // are explained by resultNotes at the end. Both get the status line below.
    if (r.zeroSource == ZeroSource::companionAfterFailure)
        logLine(d, " The Newton search failed: the zeros are eigenvalues of the companion matrix.");
    if (r.zeroSource != ZeroSource::newton) {
        statusLine(d, " Zeros from the eigenvalues of the companion matrix.");
        d.locate(25, 60);
        d.print("Please Wait...");
        padTo(d, 80);
    }
    showZeroList(d, r.zeros, r.zeroCount);
    showSelectedZeros(d, r.selected);
    showCoefficientStatus(d);
    showCoefficients(d, r.numerator);
    for (const std::string& note : resultNotes(r, accuracy)) logLine(d, note);
    pc.beep();
    // The power check only adds notes: a result that missed it is still offered to keepResult. On
    // false the state holds the earlier result, and the log says so before the key wait.
    if (!keepResult(state, type, r))
        logLine(d, " Coefficients beyond double precision: no complementary function is kept.");
    waitForKeyPrompt(pc);
}

}  // namespace koru
