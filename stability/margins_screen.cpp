#include "stability/margins_screen.h"

#include "stability/nyquist_plot.h"

namespace koru {

// Until this command is built, the panel says so; a key goes back.
void marginsScreen(Pc& pc, LoopcheckState& state) {
    writeScreenText(pc.display(), 3, panelColumn, " Margins: not available yet.");
    pc.waitKey();
}

}  // namespace koru
