#include "stability/criterion_screen.h"

#include "stability/criterion_panel.h"
#include "stability/nyquist_menu.h"
#include "stability/nyquist_plot.h"

namespace koru {

namespace {

// The feedback loop: H(s) in the forward path as a triangle pointing right,
// K in a box fed back from the output to the input. Drawn in a window of x
// 1 ... 10 and y 1 ... 20 (downward) over base (400, 14) ... (630, 75).
void drawFeedbackDiagram(Display& d, const LoopcheckState& state) {
    const Session& s = state.session;
    d.resetViewport();
    d.resetWindow();
    d.setViewport(basePixelX(s, 400), basePixelY(s, 14), basePixelX(s, 630), basePixelY(s, 75));
    d.setWindow(1, 1, 10, 20, false);
    writeScreenText(d, 4, panelColumn, "Uin        H(s)          Uout");
    writeScreenText(d, scaledRow(s, 8), panelColumn, "             K       ");
    d.line(2, 5, 4, 5);
    d.lineTo(4, 1);
    d.lineTo(7, 5);
    d.lineTo(4, 9);
    d.lineTo(4, 5);
    d.line(7, 5, 9, 5);
    d.line(3, 5, 3, 15);
    d.lineTo(4, 15);
    d.box(4, 13, 7, 17);
    d.line(7, 15, 8, 15);
    d.lineTo(8, 5);
    writeScreenText(d, 4, 76, "Uout");
    d.resetViewport();
    d.resetWindow();
}

}  // namespace

void criterionScreen(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    const Session& s = state.session;
    writeScreenText(d, 1, panelColumn, " **** NYQUIST CRITERION ****  ");
    invertBand(d, state, 1, panelColumn, 30);
    drawFeedbackDiagram(d, state);

    const int messageRow = scaledRow(s, 10);
    writeScreenText(d, messageRow, panelColumn, "   PLEASE WAIT...");
    pc.present();
    const CriterionTable table =
        nyquistCriterion(s.model, state.sweep.frequencies, state.responses,
                         SweepBounds{state.sweep.settings.lowerFrequency, state.sweep.settings.upperFrequency});
    state.margins.axis = table.crossings;
    writeScreenText(d, messageRow, panelColumn, "  The above feedback system");
    writeScreenText(d, messageRow + 1, panelColumn, "affects stability as below.");

    // The table stays above the key legend.
    const int legendRow = scaledRow(s, 24);
    for (const PanelText& t : layoutCriterionTable(table.rows, panelColumn, messageRow + 2, legendRow - 1))
        writeScreenText(d, t.row, t.column, t.text);

    writeScreenText(d, legendRow, panelColumn, " [P]:Print       [Esc]:Exit");
    const std::string key = pc.waitKey();
    if (isPanelPrintKey(key)) printScreenRegion(pc, state, 400, 0, 638, 180);
    selectPlotArea(d, state);
}

}  // namespace koru
