#include "stability/criterion_screen.h"

#include "stability/nyquist_plot.h"

namespace koru {

// Until this command is built, the panel says so; a key goes back.
void criterionScreen(Pc& pc, LoopcheckState& state) {
    writeScreenText(pc.display(), 3, panelColumn, " Criterion: not available yet");
    pc.waitKey();
}

}  // namespace koru
