/*
 * Lays out the root rows with Q, wo and their sensitivities, shows them on the screen and on
 * request copies them to the printer. runQwoMenu sets state.printing around a call of
 * showQwoScreen; that flag decides both whether lines go to the printer and whether pause waits
 * for a key. showQwoScreen draws a fixed head in rows 1 to 5, sorts the roots if that is still to
 * be done, takes the rows from computeQwoRows and sends each through QwoOutput, so that both
 * devices get the same text.
 */
#include "sensitivity/qwo_screen.h"

#include <cmath>

#include "common/number_format.h"
#include "common/printer_output.h"
#include "common/screen_kit.h"

namespace koru {

namespace {

const char* const kLineEnd = "\r\n";
// The widths add up to a full row: 27 characters for the root in either picture, three fields of
// 13 and a last one of 14 make 80. The texts for infinite and missing values keep these widths, so
// a change to one field has to be matched in the others.
const char* const kValue = "  ##.####^^^^";
const char* const kLastValue = "   ##.####^^^^";
const char* const kInfinite = "   infinite  ";
const char* const kNoValue = "   no value  ";
const char* const kLastNoValue = "    no value  ";
const char* const kZeroPicture = "##. +#.####^^^^ +#.####^^^^";
const char* const kPolePicture = "##. +##.###^^^^ +##.###^^^^";

constexpr int kPauseBelowRow = 22;
constexpr int kScrollLines = 10;

std::string marks(std::string_view sofar, const char* first, const char* second, const char* third,
                  const char* fourth) {
    std::string s(sofar);
    s += first;
    s += nextZone(s);
    s += second;
    s += nextZone(s);
    s += third;
    s += tabTo(s, 72);
    s += fourth;
    return s;
}

// A value of the row, or "no value" when it lies beyond single precision
// (a root at -1E+308): no screen shows NaN or Inf.
std::string valueOrNone(float value) {
    return std::isfinite(value) ? formatPictureSingle(kValue, value) : std::string(kNoValue);
}

// A root on the imaginary axis still shows its wo and S(wo). For S(Q) the axis test comes before
// the availability test, so "infinite" wins over "no value".
std::string valuesRemainder(const QwoRow& row) {
    std::string s;
    s += row.onImaginaryAxis ? std::string(kInfinite) : valueOrNone(row.q);
    s += valueOrNone(row.wo);
    if (row.onImaginaryAxis) s += kInfinite;
    else if (row.sensitivityAvailable) s += formatPictureSingle(kValue, row.sensitivityQ);
    else s += kNoValue;
    s += row.sensitivityAvailable ? formatPictureSingle(kLastValue, row.sensitivityWo)
                                  : std::string(kLastNoValue);
    return s;
}

// Prints a line and ends it. A line that fills the row to column 80 has
// already moved the cursor to the next row (or, on the bottom row of the
// window, waits for the next character to scroll): the line end then only
// completes that move instead of leaving an empty row.
void printLine(Display& d, const std::string& text) {
    const int startColumn = d.cursorColumn();
    d.print(text);
    // The start column counts too: 80 characters from column 1 give (0 + 80) % 80 = 0, a filled
    // row, as do 79 from column 2. It has to be read before printing moves the cursor.
    const bool filledRow = !text.empty() && (startColumn - 1 + static_cast<int>(text.size())) % d.columns() == 0;
    if (!filledRow || d.cursorColumn() != 1) d.newLine();
}

struct QwoOutput {
    Pc& pc;
    Display& d;
    bool printing;
    void line(const std::string& text) {
        printLine(d, text);
        if (printing) pc.printer().write(text + kLineEnd);
    }
};

void pause(Pc& pc, const TolscanState& state) {
    Display& d = pc.display();
    d.setColor(kHighlightFg, kHighlightBg);
    writeAt(d, 25, 1, " Press a Key to Continue..");
    pc.beep();
    d.setColor(kNormalFg, kNormalBg);
    // A printout runs through without a key; the prompt and the beep still appear.
    if (state.printing == 0) pc.waitKey();
}

// Ten rows of blanks from the row after the last pole row (they overwrite
// the pause prompt and scroll the list up), then back ten rows.
void scrollUp(Display& d, int row) {
    d.locate(row, 1);
    for (int i = 0; i < kScrollLines; ++i) printLine(d, std::string(80, ' '));
    // Counts back from where the cursor ended, since scrolling holds it at the bottom of the
    // window. Called with row 23, the blanks take it to row 25 and scroll eight rows; the last
    // pole goes from row 22 to 14 and printing resumes at 15.
    d.locate(d.cursorRow() - kScrollLines, 1);
}

std::string printerHeader(const TolscanState& state) {
    const NetworkFunction& nf = state.session.model;
    std::string out = std::string(19, ' ') + " *** SENSITIVITY  OF  Q  and  wo  *** " + kLineEnd;
    std::string fileLine = "File:" + nf.sourceFile;
    fileLine += tabTo(fileLine, 25);
    out += fileLine + "Title: " + nf.title + kLineEnd;
    out += rule(80) + kLineEnd;
    out += qwoElementHeading() + kLineEnd;
    out += qwoElementRow(state) + kLineEnd;
    out += rule(80) + kLineEnd;
    out += qwoHeading("Zeros") + kLineEnd;
    return out;
}

}  // namespace

std::string qwoHeading(std::string_view word) {
    std::string s(80, ' ');
    auto place = [&](int column, std::string_view text) { s.replace(size_t(column - 1), text.size(), text); };
    place(12, word);
    place(33, "Q");
    place(46, "wo");
    place(58, "Sens(Q)");
    place(72, "Sens(wo)");
    return s;
}

std::string qwoRowText(int v, const QwoRow& row, bool pole) {
    const std::string root =
        formatPictureList(pole ? kPolePicture : kZeroPicture, {double(v), row.root.re, row.root.im});
    switch (row.kind) {
    case QwoRowKind::origin:
        return marks(root, "   ----", " ----", "----", "----");
    case QwoRowKind::conjugatePartner:
        return marks(root, "     >>", "   >>", "  >>", ">>");
    case QwoRowKind::values:
        break;
    }
    return root + valuesRemainder(row);
}

std::string qwoElementHeading() {
    return " Num   Element     Node A     Node B        Value           Comment";
}

std::string qwoElementRow(const TolscanState& state) {
    const NetworkFunction& nf = state.session.model;
    const int e = state.selectedElement;
    ElementRecord record;
    int16_t a = 0, b = 0;
    // Element numbers start at 1. Each list is checked against its own length, and a number
    // outside it leaves the default record or nodes 0.
    if (e >= 1 && e <= static_cast<int>(nf.elements.size())) record = nf.elements[size_t(e - 1)];
    if (e >= 1 && e <= static_cast<int>(state.nodes.nodeIndex.size())) {
        a = state.nodes.index(e, 1);
        b = state.nodes.index(e, 2);
    }
    std::string s = " " + formatSingle(static_cast<float>(e));
    s += tabTo(s, 8) + record.name;
    s += tabTo(s, 20) + formatSingle(a);
    s += tabTo(s, 30) + formatSingle(b);
    s += tabTo(s, 45) + formatSingle(record.value);
    s += tabTo(s, 60) + record.code;
    // The screen drops the first blank, so 79 characters become 78, from column 2 to 79, and the
    // frame's right edge in column 80 stays whole.
    if (s.size() > 79) s.resize(79);  // inside the frame
    return s;
}

void showQwoScreen(Pc& pc, TolscanState& state) {
    Display& d = pc.display();
    NetworkFunction& nf = state.session.model;
    QwoOutput out{pc, d, state.printing != 0};

    d.resetTextWindow();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    d.setColor(kHighlightFg, kHighlightBg);
    writeAt(d, 1, 20, " *** SENSITIVITY  OF  Q  and  wo  *** ");
    d.setColor(kNormalFg, kNormalBg);
    drawFrame(d, 2, 1, 5, 80);
    writeLegendRow(d, " Please Wait...");
    d.setColor(9, 2);
    writeAt(d, 3, 2, qwoElementHeading().substr(1));
    padTo(d, 80);
    d.setColor(kNormalFg, kNormalBg);
    writeAt(d, 4, 2, qwoElementRow(state).substr(1));

    // From here on only rows 6 to 25 scroll, so the title and the framed element stay in place.
    d.setTextWindow(6, 25);
    d.setColor(kHighlightFg, kHighlightBg);
    printLine(d, qwoHeading("Zeros"));
    d.setColor(kNormalFg, kNormalBg);
    if (out.printing) pc.printer().write(printerHeader(state));

    // Has to come before computeQwoRows, which recognises a conjugate only directly below its
    // partner. The lists are sorted inside the session's model, so the new order outlives the
    // screen.
    if (state.rootsSorted == 0) {
        sortRoots(nf.zeros);
        sortRoots(nf.poles);
        state.rootsSorted = 1;
    }
    const float factor = nf.params[BlockEntry::SensitivityFactor];
    const auto zeros = computeQwoRows(nf.zeros, state.matrix, state.nodes, state.stamp, factor);
    for (size_t v = 0; v < zeros.size(); ++v) out.line(qwoRowText(static_cast<int>(v) + 1, zeros[v], false));

    d.newLine();
    d.setColor(kHighlightFg, kHighlightBg);
    printLine(d, qwoHeading("Poles"));
    d.setColor(kNormalFg, kNormalBg);
    if (out.printing) pc.printer().write(std::string(kLineEnd) + qwoHeading("Poles") + kLineEnd);

    const auto poles = computeQwoRows(nf.poles, state.matrix, state.nodes, state.stamp, factor);
    for (size_t v = 0; v < poles.size(); ++v) {
        out.line(qwoRowText(static_cast<int>(v) + 1, poles[v], true));
        if (d.cursorRow() > kPauseBelowRow) {
            // Kept before the prompt, which moves the cursor to row 25; scrollUp needs the row
            // after the last pole.
            const int row = d.cursorRow();
            pause(pc, state);
            scrollUp(d, row);
        }
    }
    pause(pc, state);
    d.resetTextWindow();
}

void runQwoMenu(Pc& pc, TolscanState& state) {
    static const Menu menu{{"Display List of Values", "Print List of Values", "Exit"}, 6, 21, 34, MenuFamily::Tolscan};
    Display& d = pc.display();
    state.qwoSelection = 1;
    for (;;) {
        drawMenuScreen(d, 16, "  ******   SENSITIVITY  OF  Qwo   ****** ", 36, "MENU", menu);
        const int choice = runMenu(pc, menu, state.qwoSelection, state.session.model.sourceFile);
        if (choice == 1) {
            showQwoScreen(pc, state);
        } else if (choice == 2) {
            if (!askPrinterReady(pc, PrinterPrompt::List)) continue;
            if (!openPrinter(pc)) continue;
            beginTextPrintout(pc);
            // Set only once the printer is open and cleared before it is closed, because
            // showQwoScreen writes to the printer while it is set. Left set, a later display would
            // also run past its pauses without waiting for a key.
            state.printing = 1;
            showQwoScreen(pc, state);
            state.printing = 0;
            closePrinter(pc);
        } else {
            return;
        }
    }
}

}  // namespace koru
