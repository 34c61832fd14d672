#include "stability/realizability_screen.h"

#include "stability/nyquist_plot.h"
#include "stability/realizability.h"
#include "stability/realizability_panel.h"

namespace koru {

namespace {

// Waits for a key under the prompt, then blanks the panel from row 7 down to
// the prompt's row. Every row in between is blanked, also in the 30-row
// mode, where rows 7 ... 24 scaled would skip some of them.
void pauseAndBlank(Pc& pc, const LoopcheckState& state) {
    Display& d = pc.display();
    const int promptRow = scaledRow(state.session, 24);
    writeScreenText(d, promptRow, panelColumn, realizabilityPrompt);
    pc.waitKey();
    const std::string blanks(27, ' ');
    for (int r = 7; r <= promptRow; ++r) writeScreenText(d, r, panelColumn, blanks);
}

}  // namespace

void realizabilityScreen(Pc& pc, LoopcheckState& state) {
    Display& d = pc.display();
    const Session& s = state.session;
    d.resetTextWindow();
    writeScreenText(d, 1, panelColumn, " ****** REALIZABILITY ******  ");
    invertBand(d, state, 1, panelColumn, 30);

    const RealizabilityReport report = testRealizability(s.model);
    const std::vector<RealizabilityPage> pages =
        layoutRealizability(s.model, report, panelColumn, scaledRow(s, 23));
    for (const RealizabilityPage& page : pages) {
        for (const PanelText& t : page.texts) writeScreenText(d, t.row, t.column, t.text);
        pauseAndBlank(pc, state);
    }
    selectPlotArea(d, state);
}

}  // namespace koru
