/*
 * Computes the frames of both animations as lists of steps, then plays the lists. explodeSteps and
 * growSteps are plain arithmetic that needs no Pc; explodeFrame and growMenuFrame walk the result
 * in order and place the tone between the two drawings of a step. With the sound off launcherTone
 * does nothing, so it puts no delay between the frames.
 */
#include "launcher/frame_animation.h"

#include <cmath>

#include "common/nearest_integer.h"
#include "common/screen_kit.h"
#include "launcher/launcher_sound.h"

namespace koru {

namespace {

constexpr double frameToneTicks = 0.1;

}  // namespace

std::vector<FrameStep> explodeSteps(int step) {
    std::vector<FrameStep> steps;
    // A step of 0 or less would not carry k up to 39, so the list stays empty and nothing is
    // drawn.
    if (step <= 0) return steps;
    for (int k = 3; k <= 39; k += step) {
        float q = static_cast<float>(k) / 4.0f;
        FrameStep s;
        s.index = k;
        // For k = 7, q is 1.75: rows 9 to 16, columns 33 to 48.
        s.first = {nearestInteger(11.0f - q), 40 - k, nearestInteger(14.0f + q), k + 41};
        s.frequencyHz = 100.0 * k;
        s.second = {nearestInteger(11.0f - q + 1.0f), 40 - k + 2, nearestInteger(14.0f + q - 1.0f), k + 41 - 2};
        steps.push_back(s);
    }
    return steps;
}

std::vector<FrameStep> growSteps(int last, int divisor, int extra) {
    std::vector<FrameStep> steps;
    if (divisor == 0) return steps;
    for (int s = 3; s <= last; ++s) {
        float q = static_cast<float>(s) / static_cast<float>(divisor);
        FrameStep f;
        f.index = s;
        f.first = {nearestInteger(9.0f - q + 1.0f), 40 - s + 3, nearestInteger(11.0f + q - 1.0f), s + 41 - 3};
        f.frequencyHz = 100.0 * s;
        // The second frame encloses the first and is filled, which wipes it. For s = 10, divisor
        // 7, extra 2 the first covers rows 9 to 11, columns 33 to 48, the second rows 8 to 14,
        // columns 30 to 51.
        f.second = {nearestInteger(9.0f - q), 40 - s, nearestInteger(11.0f + q + static_cast<float>(extra)), s + 41};
        steps.push_back(f);
    }
    return steps;
}

void explodeFrame(Pc& pc, const LauncherState& state, int step) {
    Display& d = pc.display();
    for (const FrameStep& s : explodeSteps(step)) {
        drawFilledFrame(d, s.first.top, s.first.left, s.first.bottom, s.first.right);
        launcherTone(pc, state, s.frequencyHz, frameToneTicks);
        drawFrame(d, s.second.top, s.second.left, s.second.bottom, s.second.right);
    }
}

void growMenuFrame(Pc& pc, const LauncherState& state, int last, int divisor, int extra) {
    Display& d = pc.display();
    for (const FrameStep& s : growSteps(last, divisor, extra)) {
        drawFilledFrame(d, s.first.top, s.first.left, s.first.bottom, s.first.right);
        launcherTone(pc, state, s.frequencyHz, frameToneTicks);
        drawFilledFrame(d, s.second.top, s.second.left, s.second.bottom, s.second.right);
    }
}

}  // namespace koru
