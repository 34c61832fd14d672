// Everything loopcheck keeps for the whole run: the session of the common
// start-up and the program's own settings, tables and flags.
#pragma once

#include <vector>

#include "common/startup.h"

namespace koru {

struct LoopcheckState {
    Session session;
    int mainSelection = 1;
    // 1 until the response parameters form has been left once.
    int parametersPending = 1;
};

}  // namespace koru
