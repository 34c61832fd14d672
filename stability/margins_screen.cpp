#include "stability/margins_screen.h"

#include "stability/margins_panel.h"
#include "stability/nyquist_menu.h"
#include "stability/nyquist_plot.h"

namespace koru {

namespace {

SweepBounds sweepBounds(const LoopcheckState& state) {
    return SweepBounds{state.sweep.settings.lowerFrequency, state.sweep.settings.upperFrequency};
}

// The marks of the result lines: a circle around each point and a dashed
// leader to its line of text. Colour 0 erases them (and the curve pixels
// under them).
void drawMarks(Display& d, const LoopcheckState& state, const MarginsPanel& panel, int color) {
    selectPlotArea(d, state);
    for (const MarginMark& m : panel.marks) {
        d.circle(m.centre.x, m.centre.y, m.radius, color);
        d.line(m.centre.x, m.centre.y, m.leaderEnd.x, m.leaderEnd.y, color, leaderStyle);
    }
}

void invertTitleBands(Display& d, const LoopcheckState& state, const MarginsPanel& panel) {
    for (int row : panel.titleBands) invertBand(d, state, row, panelColumn, 30);
}

}  // namespace

void marginsScreen(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    const Session& s = state.session;
    writeScreenText(d, 1, panelColumn, " ** PHASE AND GAIN MARGINS ** ");
    invertBand(d, state, 1, panelColumn, 30);
    writeScreenText(d, 3, panelColumn, " SEARCHING... PLEASE  WAIT ");
    pc.present();

    state.margins = findMargins(s.model, state.sweep.frequencies, state.responses, sweepBounds(state));

    // Result lines stay above the key legend.
    const int legendRow = scaledRow(s, 24);
    const MarginsPanel panel =
        layoutMarginsPanel(state.margins, plotFrame(state), s.textRowFactor, s.frequencyLabel,
                           panelColumn, legendRow - 1);

    // First pass: texts, highlighted titles, marks.
    for (const PanelText& t : panel.texts) writeScreenText(d, t.row, t.column, t.text);
    invertTitleBands(d, state, panel);
    drawMarks(d, state, panel, 1);

    writeScreenText(d, legendRow, panelColumn, " [P]:Print       [Esc]:Exit");
    const std::string key = pc.waitKey();
    if (isPanelPrintKey(key)) printScreenRegion(pc, state, 400, 0, 638, 180);

    // Second pass: the titles back to normal, the marks erased.
    invertTitleBands(d, state, panel);
    drawMarks(d, state, panel, 0);
}

}  // namespace koru
