// The speaker's square wave: its length and its pitch, checked on the
// samples without an audio device.
#include <gtest/gtest.h>

#include "platform/square_wave.h"

namespace koru {
namespace {

// Starts of the half periods: the samples where the sign changes.
std::vector<size_t> signChanges(const std::vector<int16_t>& s) {
    std::vector<size_t> at;
    for (size_t i = 1; i < s.size(); ++i)
        if ((s[i] > 0) != (s[i - 1] > 0)) at.push_back(i);
    return at;
}

TEST(SquareWave, LengthAndPitchAreAsAsked) {
    struct Case {
        double hz, seconds;
        int rate;
        size_t samples;
        size_t changes;  // 2 * hz * seconds - 1 for a whole number of periods
    };
    const Case cases[] = {
        {1000, 0.5, 48000, 24000, 999},
        {440, 1.0, 44100, 44100, 879},
        {2400, 0.8 / 18.2, 44100, 1938, 210},  // the launcher's title tone: 0.8 ticks
        {37, 0.1, 44100, 4410, 7},             // the lowest tone of the PC's SOUND
    };
    for (const Case& c : cases) {
        std::vector<int16_t> s = squareWave(c.hz, c.seconds, c.rate, 1000);
        EXPECT_EQ(s.size(), c.samples) << c.hz << " Hz";
        EXPECT_EQ(signChanges(s).size(), c.changes) << c.hz << " Hz";
        for (int16_t v : s) ASSERT_TRUE(v == 1000 || v == -1000) << c.hz << " Hz";
        EXPECT_EQ(s.front(), 1000);
    }
}

TEST(SquareWave, HalfPeriodsAreEvenWhereTheRateAllowsAndNeverDrift) {
    // 1000 Hz at 48 kHz: exactly 24 samples each half period.
    std::vector<size_t> at = signChanges(squareWave(1000, 0.1, 48000, 1));
    for (size_t k = 0; k < at.size(); ++k) EXPECT_EQ(at[k], 24 * (k + 1));
    // 440 Hz at 44.1 kHz (50.11 samples a half): every change within one
    // sample of its exact place, also after a minute.
    std::vector<size_t> far = signChanges(squareWave(440, 60, 44100, 1));
    ASSERT_EQ(far.size(), 2u * 440 * 60 - 1);
    for (size_t k = 0; k < far.size(); k += 997) {
        double exact = double(k + 1) * 44100 / 880.0;
        EXPECT_NEAR(double(far[k]), exact, 1.0) << "change " << k;
    }
}

TEST(SquareWave, ToneWithoutAPitchTheRateCanCarryIsSilenceOfTheSameLength) {
    for (double hz : {0.0, -5.0, 22050.0, 30000.0}) {
        std::vector<int16_t> s = squareWave(hz, 0.25, 44100, 1000);
        EXPECT_EQ(s.size(), 11025u) << hz;
        for (int16_t v : s) ASSERT_EQ(v, 0) << hz;
    }
    EXPECT_TRUE(squareWave(440, 0, 44100, 1000).empty());
    EXPECT_TRUE(squareWave(440, -1, 44100, 1000).empty());
    EXPECT_EQ(squareWave(20, 1e9, 100, 1000).size(), 3600u * 100);  // at most an hour
}

}  // namespace
}  // namespace koru
