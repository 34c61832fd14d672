// The PC speaker's sound as samples: a square wave of a frequency for a
// length of time, as the window backend queues it on the audio device.
// A pure function, so that the pitch and length of a tone are checked
// without a device.
#pragma once

#include <cstdint>
#include <vector>

namespace koru {

// Mono signed 16-bit samples at sampleRate: round(seconds * sampleRate) of
// them (none for a length that is not positive, at most one hour), starting
// with a half period at +amplitude, then -amplitude, and so on; the k-th
// half period starts at sample ceil(k * sampleRate / (2 * frequencyHz)).
// A frequency that the sample rate cannot carry (not above 0, or at or
// above half the sample rate) is silence of the same length: such a tone
// still takes its time.
std::vector<int16_t> squareWave(double frequencyHz, double seconds, int sampleRate, int16_t amplitude);

// The sound of the PC's beep: 800 Hz for a quarter of a second.
inline constexpr double kBeepHz = 800.0;
inline constexpr double kBeepSeconds = 0.25;

}  // namespace koru
