// Everything tolscan keeps for the whole run: the session of the common
// start-up and the program's own matrix, selection, tables and flags.
#pragma once

#include <vector>

#include "common/startup.h"

namespace koru {

struct TolscanState {
    Session session;
    int mainSelection = 1;
    int hMenuSelection = 1;
    // No element has been chosen yet in this run.
    int elementNotSelected = 1;
    int selectedElement = 1;
    int sweepOutdated = 1;
    int rootsSorted = 0;
    int parametersPending = 1;
};

}  // namespace koru
