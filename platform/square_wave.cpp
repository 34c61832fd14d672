#include "platform/square_wave.h"

#include <algorithm>
#include <cmath>

namespace koru {

std::vector<int16_t> squareWave(double frequencyHz, double seconds, int sampleRate, int16_t amplitude) {
    std::vector<int16_t> samples;
    if (!(seconds > 0) || sampleRate <= 0) return samples;
    seconds = std::min(seconds, 3600.0);
    samples.assign(size_t(std::llround(seconds * sampleRate)), 0);
    if (!(frequencyHz > 0) || !(frequencyHz < sampleRate / 2.0)) return samples;
    // Half period k covers the samples i with floor(i * 2f / rate) == k;
    // the product is divided last, so that a whole frequency gives exact
    // boundaries.
    const double twiceFrequency = 2.0 * frequencyHz;
    for (size_t i = 0; i < samples.size(); ++i) {
        auto half = int64_t(std::floor(double(i) * twiceFrequency / sampleRate));
        samples[i] = (half % 2 == 0) ? amplitude : int16_t(-amplitude);
    }
    return samples;
}

}  // namespace koru
