// The two frame animations of the launcher.
//
// explodeFrame (step): for k = 3, 3 + step, ... while k <= 39, a filled
// frame (rows round(11 - k/4) ... round(14 + k/4), columns 40 - k ... k + 41),
// a tone of 100 k Hz for 0.1 tick, and inside it a plain frame one row and
// two columns further in. With k = 39 the frames cover rows 1 ... 24,
// columns 1 ... 80 and rows 2 ... 23, columns 3 ... 78.
//
// growMenuFrame (last, divisor, extra): for s = 3 ... last, a filled frame
// (rows round(9 - s/divisor + 1) ... round(11 + s/divisor - 1), columns
// 40 - s + 3 ... s + 41 - 3), a tone of 100 s Hz for 0.1 tick, then the
// filled frame (rows round(9 - s/divisor) ... round(11 + s/divisor + extra),
// columns 40 - s ... s + 41) that clears the first: one frame grows from the
// centre. (17, 10, 0) ends on rows 7 ... 13, columns 23 ... 58; (20, 7, 2) on
// rows 6 ... 16, columns 20 ... 61.
//
// "round" is the nearest integer, halves to the even one; the quotients are
// taken in single precision.
#pragma once

#include <vector>

#include "common/screen_kit.h"
#include "launcher/launcher_state.h"
#include "platform/pc.h"

namespace koru {

// One step of an animation: the first frame drawn, the tone, the second.
struct FrameStep {
    int index = 0;        // k or s
    FrameRect first;      // drawn before the tone
    double frequencyHz = 0;
    FrameRect second;     // drawn after the tone
};

std::vector<FrameStep> explodeSteps(int step);
std::vector<FrameStep> growSteps(int last, int divisor, int extra);

// Draws the animations in the current colours (first frame filled; in
// explodeFrame the second is a plain frame, in growMenuFrame a filled one).
void explodeFrame(Pc& pc, const LauncherState& state, int step);
void growMenuFrame(Pc& pc, const LauncherState& state, int last, int divisor, int extra);

}  // namespace koru
