// Everything loopcheck keeps for the whole run: the session of the common
// start-up and the program's own settings, tables and flags.
#pragma once

#include <vector>

#include "common/startup.h"
#include "common/sweep_form.h"
#include "stability/margins.h"
#include "stability/nyquist_transform.h"
#include "stability/response.h"

namespace koru {

struct LoopcheckState {
    Session session;
    int mainSelection = 1;
    // 1 until the response parameters form has been left once.
    int parametersPending = 1;
    // The response parameters (block entries 24 ... 27, 32, 33) and the grid.
    FrequencySweep sweep;
    // P(jw) over the grid and the ends of the curve, recreated with the grid.
    ResponseTable responses;
    // Path prefix of the file chooser, empty = the current directory.
    std::string chooserPath;
    // The Nyquist plot: its data window (set by every recomputing draw and
    // by "Axes Scale"), the centre of the last circle drawn, and the row of
    // the response table the frequency cursor is on (3 ... N + 2).
    PlotExtents extents;
    float circleCentre = 0;
    int frequencyCursor = 0;  // index into responses.points (shown from 1)
    // The results of the last margin search: the crossings of the unit
    // circle and of the real axis (the Nyquist criterion searches the axis
    // again and leaves the two axis lists sorted).
    Margins margins;
};

}  // namespace koru
