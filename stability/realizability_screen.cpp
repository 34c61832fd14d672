#include "stability/realizability_screen.h"

#include "stability/nyquist_plot.h"

namespace koru {

// Until this command is built, the panel says so; a key goes back.
void realizabilityScreen(Pc& pc, LoopcheckState& state) {
    writeScreenText(pc.display(), 3, panelColumn, " Realizability: not available");
    pc.waitKey();
}

}  // namespace koru
