/*
 * Builds the rows and headings of the sensitivity lists and runs the two commands that show them
 * on the screen or send them to the printer. Both commands decide once whether values must be
 * computed, then for each grid point compute if needed, read the point back from the shared state
 * and format it. The results stay in state.sensitivity, which is also the source of the saved
 * graph lines. Point numbers run from 1 while the lists are indexed from 0.
 */
#include "sensitivity/value_list.h"

#include "common/number_format.h"
#include "common/printer_output.h"
#include "common/screen_kit.h"

namespace koru {

// Must stay 25 characters wide like kPicture (3 blanks, 14 picture places, 8 blanks), so that a
// row keeps its length with or without a value.
const char* const kNoValueField = "   *** no value ***      ";

namespace {

const char* const kPicture = "   ##.#######^^^^        ";
const char* const kLineEnd = "\r\n";

// The conversion to float is exact up to 16777216, far beyond a practical grid size.
std::string numberOf(int i) { return formatSingle(static_cast<float>(i)); }

// Values are recomputed while the sweep is outdated (and, as a guard, when
// the stored values do not belong to a grid of this size).
bool mustCompute(const TolscanState& state) {
    return state.sweepOutdated != 0 ||
           state.sensitivity.pointCount != static_cast<int>(state.sweep.frequencies.size());
}

// All values 0 and available, one per grid point.
void resetValues(SensitivityValues& values, int pointCount) {
    values.pointCount = pointCount;
    values.value.assign(static_cast<size_t>(pointCount), 0.0f);
    values.available.assign(static_cast<size_t>(pointCount), true);
}

// Needs the lists already sized by resetValues, because it assigns by index. A point without a
// result is stored as 0 with its mark false, so a reader must test the mark: the 0 alone looks
// like a value.
void computePoint(TolscanState& state, int i) {
    const float w = state.sweep.frequencies[static_cast<size_t>(i - 1)];
    const auto value = sensitivityAt(state.matrix, state.nodes, state.stamp,
                                     state.session.model.params[BlockEntry::SensitivityFactor], w);
    state.sensitivity.value[static_cast<size_t>(i - 1)] = value.value_or(0.0f);
    state.sensitivity.available[static_cast<size_t>(i - 1)] = value.has_value();
}

struct Point {
    float frequency;
    float value;
    bool available;
};

Point pointOf(const TolscanState& state, int i) {
    return {state.sweep.frequencies[static_cast<size_t>(i - 1)],
            state.sensitivity.value[static_cast<size_t>(i - 1)],
            static_cast<bool>(state.sensitivity.available[static_cast<size_t>(i - 1)])};
}

}  // namespace

std::string valueListHeading(std::string_view frequencyLabel, int column) {
    std::string s = "Num";
    s += nextZone(s);
    s += "   FREQUENCY (" + std::string(frequencyLabel) + ")";
    // On the screen the frequency field starts at column 15 and is 25 wide, so the value field
    // starts at 40 and, after its 3 blanks, its first digit place is at 43, the column passed for
    // the screen list.
    s += tabTo(s, column);
    s += "SENSITIVITY";
    return s;
}

std::string valueFields(float frequency, float value, bool available) {
    return formatPictureSingle(kPicture, frequency) +
           (available ? formatPictureSingle(kPicture, value) : std::string(kNoValueField));
}

std::string screenValueRow(int i, float frequency, float value, bool available) {
    std::string s = numberOf(i);
    s += nextZone(s);
    return s + valueFields(frequency, value, available);
}

std::string printedValueRow(int i, float frequency, float value, bool available) {
    std::string s = numberOf(i);
    s += tabTo(s, 16);
    return s + valueFields(frequency, value, available);
}

std::vector<GraphLine> sensitivityGraphLines(const std::vector<float>& frequencies,
                                             float normalizingFrequency,
                                             const SensitivityValues& values) {
    std::vector<GraphLine> lines;
    lines.reserve(frequencies.size());
    // The shorter of the two lists ends the loop, and a point with no availability entry counts as
    // available. With a normalizing frequency of 1000, grid frequency 0.5 is written as 500.
    for (size_t k = 0; k < frequencies.size() && k < values.value.size(); ++k) {
        if (k < values.available.size() && !values.available[k]) continue;
        lines.push_back({frequencies[k] * normalizingFrequency, values.value[k]});
    }
    return lines;
}

std::string printedValueListHeading(const NetworkFunction& nf, std::string_view frequencyLabel) {
    std::string out = std::string(19, ' ') + "*** SENSITIVITY  OF  |H(jw)| ***" + kLineEnd;
    std::string fileLine = "File:" + nf.sourceFile;
    fileLine += tabTo(fileLine, 25);
    out += fileLine + "Title: " + nf.title + kLineEnd;
    out += rule(80) + kLineEnd;
    out += valueListHeading(frequencyLabel, 45) + kLineEnd;
    out += rule(80) + kLineEnd;
    return out;
}

void showValueList(Pc& pc, TolscanState& state) {
    Display& d = pc.display();
    const NetworkFunction& nf = state.session.model;
    const std::vector<float>& grid = state.sweep.frequencies;
    const int count = static_cast<int>(grid.size());
    const std::string bottom = "File:" + nf.sourceFile;

    d.resetTextWindow();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    writeLegendRow(d, " Please Wait...", bottom);
    d.setColor(kNormalFg, kNormalBg);
    writeAt(d, 1, 1, valueListHeading(state.session.frequencyLabel, 43));
    writeAt(d, 2, 1, rule(80));

    d.setTextWindow(3, 25);
    // Decided before resetValues, which makes pointCount equal to the grid size: asked again
    // inside the loop, the size test would no longer fire and the remaining points would show the
    // zeros of the reset.
    const bool compute = mustCompute(state);
    if (compute) resetValues(state.sensitivity, count);
    for (int i = 1; i <= count; ++i) {
        if (compute) computePoint(state, i);
        const Point p = pointOf(state, i);
        d.print(screenValueRow(i, p.frequency, p.value, p.available));
        d.newLine();
        // A full page is 22 rows, 3 to 24, which leaves row 25 for the prompt. When the count is a
        // multiple of 22, such as 44, the pause also follows the last row and the save offer then
        // appears on a cleared page.
        if (i % kValueRowsPerPage != 0) continue;

        d.setColor(kHighlightFg, kHighlightBg);
        d.print(" [A key]:Continue.       [Esc]:Exit.");
        d.setColor(kNormalFg, kNormalBg);
        pc.flushKeys();
        // Leaving here skips the save offer, so a file is written only after the loop has passed
        // every point.
        if (pc.waitKey() == keys::kEsc) {
            d.resetTextWindow();
            return;
        }
        d.clear();
        writeLegendRow(d, "", bottom);
        d.setColor(kNormalFg, kNormalBg);
        d.locate(3, 1);
    }

    writeLegendRow(d, " [S]: Save List of Values in File          [Esc]: Exit");
    d.setColor(kNormalFg, kNormalBg);
    // Keys other than S, s and Esc are ignored. An empty grid comes straight here, and saving then
    // passes on an empty list of lines.
    for (;;) {
        const std::string key = pc.waitKey();
        if (key == "S" || key == "s") {
            saveGraphData(pc, nf.sourceFile, sensitivityGraphLines(grid, nf.params[BlockEntry::NormalizingFrequency], state.sensitivity));
            d.resetTextWindow();
            return;
        }
        if (key == keys::kEsc) {
            d.resetTextWindow();
            return;
        }
    }
}

void printValueList(Pc& pc, TolscanState& state) {
    Display& d = pc.display();
    const NetworkFunction& nf = state.session.model;
    const std::vector<float>& grid = state.sweep.frequencies;
    const int count = static_cast<int>(grid.size());

    // Both printer checks come before any value is computed or reset, so a refusal leaves
    // state.sensitivity as it was.
    if (!askPrinterReady(pc, PrinterPrompt::List)) return;
    writeAt(d, 1, 1, valueListHeading(state.session.frequencyLabel, 45));
    writeAt(d, 2, 1, rule(80));
    if (!openPrinter(pc)) return;
    beginTextPrintout(pc);
    pc.printer().write(printedValueListHeading(nf, state.session.frequencyLabel));

    const bool compute = mustCompute(state);
    if (compute) resetValues(state.sensitivity, count);
    d.setTextWindow(3, 25);
    // No key is read in this loop, so the list runs to its end. Each row goes to screen and
    // printer as soon as its point is ready, in the same printed layout.
    for (int i = 1; i <= count; ++i) {
        if (compute) computePoint(state, i);
        const Point p = pointOf(state, i);
        const std::string row = printedValueRow(i, p.frequency, p.value, p.available);
        d.print(row);
        d.newLine();
        pc.printer().write(row + kLineEnd);
    }
    d.resetTextWindow();
    closePrinter(pc);
}

}  // namespace koru
