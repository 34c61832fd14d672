/*
 * Turns the margin results into panel texts, title bands and plot marks without drawing anything.
 * The row budget is settled first, from titles, headers, notes and result counts, and then a
 * writer emits the lines top to bottom. The writer's current row ties the outputs together: a
 * text, its band and the end of its leader all take their height from it, so the order of calls
 * decides the layout.
 */
#include "stability/margins_panel.h"

#include <algorithm>

namespace koru {

namespace {

const std::string noneFound = " No One Found ";

class PanelWriter {
public:
    PanelWriter(MarginsPanel& panel, const PlotFrame& frame, float textRowFactor, int column, int row)
        : panel_(panel), frame_(frame), textRowFactor_(textRowFactor), column_(column), row_(row) {}

    // Column 0 stands for the writer's default column.
    void line(const std::string& text, int column = 0) {
        panel_.texts.push_back(PanelText{row_, column == 0 ? column_ : column, text});
        ++row_;
    }

    void result(const MarginRow& r) {
        const PlotPoint centre = curvePoint(frame_, r.magnitude, r.phase);
        // The leader needs the row this result is about to occupy, so the mark is stored before
        // line() advances row_.
        panel_.marks.push_back(MarginMark{centre, frame_.xExtent / 70.0f,
                                          leaderEnd(frame_, row_, textRowFactor_)});
        line(marginResultText(r));
    }

    // Up to `room` rows of results from the lists in turn.
    void results(const std::vector<const MarginList*>& lists, int room) {
        int count = 0;
        for (const MarginList* l : lists) count += l->count();
        // The fit is made on the combined count, so several lists share one room and at most one
        // closing line; a cut drops entries of the later lists first.
        const LineFit fit = fitLines(count, room);
        int left = fit.shown;
        for (const MarginList* l : lists)
            for (int i = 0; i < l->count() && left > 0; ++i, --left) result(l->rows[static_cast<size_t>(i)]);
        if (fit.more) line(panelMoreText);
    }

    // Call before line(), which moves on to the next row.
    void band() { panel_.titleBands.push_back(row_); }

private:
    MarginsPanel& panel_;
    PlotFrame frame_;
    float textRowFactor_;
    int column_;
    int row_;
};

}  // namespace

std::string outsideRangeText(int count) {
    return " +" + std::to_string(count) + " outside the plotted range";
}

std::string marginsHeader(std::string_view frequencyLabel, bool negativeAxis) {
    return "f(" + std::string(frequencyLabel) + (negativeAxis ? ")   |P(jw)|(db)  TH" : ")   |H(jw)|(db)  TH");
}

std::string marginResultText(const MarginRow& row) {
    return marginFrequencyText(row.frequency) + marginMagnitudeText(row.magnitude) +
           marginPhaseText(row.phase);
}

PlotPoint leaderEnd(const PlotFrame& frame, int row, float textRowFactor) {
    // With textRowFactor 1, row 2 maps to +yExtent and row 25 to -yExtent.
    const float y = frame.yExtent - 2.0f * frame.yExtent * static_cast<float>(row - 2) /
                                        (23.0f * textRowFactor);
    return PlotPoint{frame.xExtent, y};
}

MarginsPanel layoutMarginsPanel(const Margins& margins, const PlotFrame& frame, float textRowFactor,
                                std::string_view frequencyLabel, int column, int lastRow) {
    MarginsPanel panel;
    const MarginList& unit = margins.unitCrossings;
    const MarginList& positive = margins.axis.positive;
    const MarginList& negative = margins.axis.negative;
    const bool gainEmpty = positive.empty() && negative.empty();

    // Rows left for result lines once titles and headers have theirs.
    const int unitOutside = unit.outside;
    const int axisOutside = margins.axis.outside;
    // Must match the lines written below: with both sections filled and nothing outside, 1 + 2 + 1
    // + 2 = 6, so lastRow 23 leaves a room of 23 - 2 - 6 = 15.
    const int fixedRows = 1 + (unit.empty() ? 1 : 2) + 1 + (gainEmpty ? 1 : 2) + (unitOutside > 0 ? 1 : 0) +
                          (axisOutside > 0 ? 1 : 0);
    const int room = std::max(0, lastRow - 2 - fixedRows);
    const int u = unit.count();
    const int g = positive.count() + negative.count();
    int phaseRoom = u;
    int gainRoom = g;
    if (u + g > room) {
        // With room 15, u = 12 and g = 10 give 7 and 8 rows; u = 19 and g = 2 give 13 and 2, as
        // the gain list leaves rows free.
        phaseRoom = std::min(u, std::max(room - g, room / 2));
        gainRoom = room - phaseRoom;
    }

    PanelWriter w(panel, frame, textRowFactor, column, 3);
    w.band();
    w.line("     --- PHASE MARGINS ---");
    if (!unit.empty()) {
        w.line(marginsHeader(frequencyLabel, false));
        w.line(panelRule);
        w.results({&unit}, phaseRoom);
    } else {
        w.line(noneFound);
    }
    if (unitOutside > 0) w.line(outsideRangeText(unitOutside));

    w.band();
    w.line("--- GAIN MARGINS ---", column + 5);
    if (gainEmpty) {
        w.line(noneFound);
    } else {
        // The gain list is not empty here, so no positive crossings means that all are negative.
        w.line(marginsHeader(frequencyLabel, positive.empty()));
        w.line(panelRule);
        w.results({&positive, &negative}, gainRoom);
    }
    if (axisOutside > 0) w.line(outsideRangeText(axisOutside));
    return panel;
}

}  // namespace koru
