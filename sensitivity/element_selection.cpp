/*
 * Shows the element table page by page, moves a highlight over it and, on Enter, prepares the
 * derivative stamp of the highlighted element. Page and highlight live in the shared TolscanState,
 * and the drawing helpers work out their screen rows from it, so the state has to be right before
 * anything is drawn. selectElement draws the whole screen once; after that a move repaints two
 * rows or one page. Only an accepted Enter replaces the stamp; a refused one returns to the same
 * loop.
 */
#include "sensitivity/element_selection.h"

#include "common/number_format.h"
#include "common/screen_kit.h"

namespace koru {

namespace {

constexpr int kFirstRow = 5;  // screen row of the first element of a page
constexpr double kRefusedMoveHz = 500;

const std::string& legendText() {
    static const std::string text = std::string(" [ ") + cp::kArrowUp + "," + cp::kArrowDown +
                                    ",PgUp,PgDn ]:Choice         [Enter]:Select           [Esc]:Exit";
    return text;
}

const char* const kWrongSelection =
    " *** Wrong Selection !!.      Select only Elements : (L),(R),(C),(G).";

// Element e of the table, or an empty record for the numbered rows after
// the last element.
const ElementRecord& recordOf(const NetworkFunction& nf, int e) {
    // Static, because callers receive a reference that has to outlive this call.
    static const ElementRecord empty;
    if (e < 1 || e > static_cast<int>(nf.elements.size())) return empty;
    return nf.elements[static_cast<size_t>(e - 1)];
}

std::string clipped(const std::string& text, size_t width) {
    return text.size() <= width ? text : text.substr(0, width);
}

// Name, the four nodes (as the file numbers them), value and code at their
// columns. The name is cut where node A starts and the code where the
// frame's right side stands, so a long text never runs into the next row.
void writeFields(Display& d, int row, const ElementRecord& r) {
    // The widths follow from the columns: 8 + 9 = 17, where node A starts, and for the code 69 + 1
    // (the colon) + 10 = 80, the column of the frame's side.
    writeAt(d, row, 8, clipped(r.name, 9));
    writeAt(d, row, 17, formatSingle(r.nodes[0]));
    writeAt(d, row, 25, formatSingle(r.nodes[1]));
    writeAt(d, row, 34, formatSingle(r.nodes[2]));
    writeAt(d, row, 42, formatSingle(r.nodes[3]));
    writeAt(d, row, 50, formatSingle(r.value));
    writeAt(d, row, 69, ":" + clipped(r.code, 10));
}

// With pageTop 21 and element 23 selected this gives 5 + 23 - 21 = row 7. The result is a row of
// the table only while the selection lies on the current page.
int rowOf(const TolscanState& state) { return kFirstRow + state.selectedElement - state.pageTop; }

// The selected element's row in the given colours: the number from column 2,
// blanks from the next print zone to column 79, then the fields.
void drawSelectedRow(Display& d, const TolscanState& state, int fg, int bg) {
    const int row = rowOf(state);
    d.setColor(fg, bg);
    writeAt(d, row, 2, formatSingle(static_cast<float>(state.selectedElement)));
    padTo(d, 14);
    d.print(std::string(65, ' '));
    writeFields(d, row, recordOf(state.session.model, state.selectedElement));
}

void drawLegend(Display& d) {
    writeLegendRow(d, legendText());
    d.setColor(kNormalFg, kNormalBg);
}

// Repaints the twenty rows from pageTop. They are blanked first, so that nothing of the page
// before shows through. With 45 elements the page from 41 still numbers its rows up to 60, those
// from 46 on with the empty record.
void drawPage(Display& d, const TolscanState& state) {
    d.setColor(kNormalFg, kNormalBg);
    for (int row = kFirstRow; row < kFirstRow + kElementsPerPage; ++row)
        writeAt(d, row, 1, std::string(80, ' '));
    for (int i = 0; i < kElementsPerPage; ++i) {
        const int e = state.pageTop + i;
        const int row = kFirstRow + i;
        writeAt(d, row, 1, std::string(1, cp::kVertical) + formatSingle(static_cast<float>(e)));
        writeFields(d, row, recordOf(state.session.model, e));
        writeAt(d, row, 80, std::string(1, cp::kVertical));
    }
    // Comes last, since the loop above has painted this row in normal colours as well.
    drawSelectedRow(d, state, kHighlightFg, kHighlightBg);
    d.setColor(kNormalFg, kNormalBg);
}

void drawScreen(Display& d, const TolscanState& state) {
    const NetworkFunction& nf = state.session.model;
    d.resetTextWindow();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    d.setColor(kHighlightFg, kHighlightBg);
    writeAt(d, 1, 15, "  ****  SELECT ELEMENT OF NETWORK TOPOLOGY  ****  ");
    d.setColor(9, 2);
    writeAt(d, 2, 1, clipped(" File:" + nf.sourceFile, 80));
    padTo(d, 29);  // the bar runs on unbroken to the title
    // From column 30, 51 characters end exactly at column 80. Written after the file name, the
    // title covers whatever part of a long name runs past column 29.
    writeAt(d, 2, 30, clipped("Title:" + nf.title, 51));
    padTo(d, 80);
    writeAt(d, 4, 2, "Num  Element   Node A  Node B   Node C  Node D     Value           Code");
    padTo(d, 80);
    d.setColor(kNormalFg, kNormalBg);
    drawFrame(d, 3, 1, 5, 80);
    d.setColor(kHighlightFg, kHighlightBg);
    writeAt(d, 3, 30, " Elements of Topology ");
    drawPage(d, state);
    drawLegend(d);
}

// A refused Enter: the message on the legend row, a beep, one key, the
// legend again; the highlight stays.
void refuse(Pc& pc, const std::string& message) {
    Display& d = pc.display();
    writeLegendRow(d, message);
    d.setColor(kNormalFg, kNormalBg);
    pc.beep();
    // This key only ends the message and is then dropped, so an Esc pressed here does not leave
    // the screen.
    pc.waitKey();
    drawLegend(d);
}

// The old row goes back to normal colours before the number changes, because drawSelectedRow finds
// its row through selectedElement. The page itself is not redrawn, so the caller must keep the
// target on it.
void moveHighlight(Display& d, TolscanState& state, int step) {
    drawSelectedRow(d, state, kNormalFg, kNormalBg);
    state.selectedElement += step;
    drawSelectedRow(d, state, kHighlightFg, kHighlightBg);
    d.setColor(kNormalFg, kNormalBg);
}

// The highlight goes to the first element of the new page. Both numbers are set before drawPage,
// which reads them for the rows and for the highlight.
void turnPage(Display& d, TolscanState& state, int step) {
    state.pageTop += step;
    state.selectedElement = state.pageTop;
    drawPage(d, state);
    drawLegend(d);
}

}  // namespace

bool isSelectableKind(const ElementRecord& element) { return isSensitivityKind(element); }

std::string stampRefusal(StampStatus status, const ElementRecord& element, int elementNumber,
                         int matrixSize) {
    // The cut keeps the message within the legend row: the resistor text has at most 14 + 12 + 53
    // = 79 characters.
    const std::string name = clipped(element.name, 12);
    switch (status) {
    case StampStatus::ok:
        return {};
    case StampStatus::zeroResistor:
        return " *** Resistor " + name + " has the value 0: its sensitivity cannot be computed.";
    case StampStatus::outsideMatrix:
        return " *** " + name + ": a node or current row outside the circuit matrix (size " +
               std::to_string(matrixSize) + ").";
    case StampStatus::noSuchElement:
        return " *** Element " + std::to_string(elementNumber) + " is not in the element table.";
    }
    return {};
}

bool selectElement(Pc& pc, TolscanState& state, int& notSelected) {
    Display& d = pc.display();
    // Taken before the correction below, so that Esc gives back exactly the number found on entry,
    // even one below 1.
    const int onEntry = state.selectedElement;
    if (state.selectedElement < 1) state.selectedElement = 1;
    // The page is worked out again when the selection lies outside it or when pageTop is not one
    // of 1, 21, 41 and so on. The integer division drops the remainder: element 45 gives 1 + 44 /
    // 20 * 20 = 41.
    if (state.selectedElement < state.pageTop ||
        state.selectedElement >= state.pageTop + kElementsPerPage || (state.pageTop - 1) % kElementsPerPage != 0)
        state.pageTop = 1 + (state.selectedElement - 1) / kElementsPerPage * kElementsPerPage;
    drawScreen(d, state);

    const NetworkFunction& nf = state.session.model;
    const int count = static_cast<int>(nf.elements.size());
    for (;;) {
        const std::string key = pc.waitKey();
        if (key == keys::kEsc) {
            state.selectedElement = onEntry;
            return false;
        }
        if (key == keys::kEnter) {
            const ElementRecord& record = recordOf(nf, state.selectedElement);
            if (!isSelectableKind(record)) {
                refuse(pc, kWrongSelection);
                continue;
            }
            // Built aside, so that a refused element leaves the stamp of the
            // element accepted before untouched.
            DerivativeStamp stamp;
            const StampStatus status = buildDerivativeStamp(nf, state.nodes, state.selectedElement,
                                                            state.matrix.matrixSize, stamp);
            if (status != StampStatus::ok) {
                refuse(pc, stampRefusal(status, record, state.selectedElement, state.matrix.matrixSize));
                continue;
            }
            // From here on the stamp belongs to the newly accepted element, so sweep values
            // computed with the former one no longer fit; hence the outdated mark below.
            state.stamp = std::move(stamp);
            notSelected = 0;
            state.sweepOutdated = 1;
            return true;
        }
        bool moved = true;
        // The last character of the key string decides: H is up, P is down, I (PgUp) goes on
        // twenty elements and Q (PgDn) goes back. Other keys leave `moved` true and so make no
        // sound.
        switch (keys::last(key)) {
        case 'H':
            moved = state.selectedElement != state.pageTop;
            if (moved) moveHighlight(d, state, -1);
            break;
        case 'P':
            // Down stops at the last row of the page, as turning pages is left to PgUp, and at the
            // last element: with 45 elements the page from 41 ends at 45, not at 60.
            moved = state.selectedElement != state.pageTop + kElementsPerPage - 1 &&
                    state.selectedElement != count;
            if (moved) moveHighlight(d, state, +1);
            break;
        case 'I':
            // Needs at least one element beyond this page: with 40 elements the page from 21 is
            // the last, since 21 + 20 - 1 = 40 is not below 40.
            moved = state.pageTop + kElementsPerPage - 1 < count;
            if (moved) turnPage(d, state, +kElementsPerPage);
            break;
        case 'Q':
            moved = state.pageTop >= kElementsPerPage + 1;
            if (moved) turnPage(d, state, -kElementsPerPage);
            break;
        default:
            break;
        }
        if (!moved) pc.tone(kRefusedMoveHz, 1);
    }
}

}  // namespace koru
