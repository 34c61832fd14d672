/*
 * Turns the sweep settings held in the parameter block into the list of frequencies a sweep
 * visits. Settings are loaded from the block, repaired by applySweepDefaults and handed to
 * buildFrequencyGrid; storeSweepSettings puts them back. The repair has to come before the grid,
 * because buildFrequencyGrid itself turns away only a point count below 2. The variant selects
 * block entries, limits and arithmetic, so one sweep must use the same variant in each call. No
 * state is kept between calls.
 */
#include "common/frequency_grid.h"

#include <cmath>

#include "common/nearest_integer.h"

namespace koru {

namespace {

// The block entries of each variant.
struct SweepEntries {
    BlockEntry linearScale, lower, upper, points;
    bool axisScales;  // loopcheck also keeps its two axis factors
};

SweepEntries entriesOf(SweepVariant variant) {
    using E = BlockEntry;
    if (variant == SweepVariant::Tolscan)
        return {E::TolscanLinearScale, E::TolscanLowerFrequency, E::TolscanUpperFrequency, E::TolscanPointCount, false};
    return {E::LoopcheckLinearScale, E::LoopcheckLowerFrequency, E::LoopcheckUpperFrequency, E::LoopcheckPointCount,
            true};
}

// The single-precision 0.4999999 held as a double.
const double kHalfBelow = double(0.4999999f);

bool pointCountAccepted(int points, const SweepLimits& limits) {
    return points >= 2 && points <= limits.maxPoints;
}

// Frequencies a sweep can be built from: both positive, the upper above the
// lower, at most the allowed number of decades apart (the form's checks).
bool frequenciesAccepted(float lower, float upper, const SweepLimits& limits) {
    // The negated comparisons also refuse a frequency that is not a number, since any comparison
    // with NaN is false. An infinite lower value fails the second test.
    if (!(lower > 0) || !(upper > lower) || !std::isfinite(upper)) return false;
    // The span counts whole decades after widening: 0.5 to 20 becomes decades -1 to 2, a span of
    // 3.
    return decadeBounds(lower, upper).span() <= limits.maxDecadeSpan;
}

}  // namespace

SweepLimits sweepLimits(SweepVariant variant) {
    // The two axis limits are 0 here because only the loopcheck branch of applySweepDefaults reads
    // them.
    if (variant == SweepVariant::Tolscan) return {0.1f, 100.0f, 10, 200, 0, 0, 14};
    return {0.01f, 100.0f, 100, 1200, 2, 180, 14};
}

SweepSettings loadSweepSettings(SweepVariant variant, const ParameterBlock& params) {
    const SweepEntries e = entriesOf(variant);
    // Fields without a block entry keep their initial values, so a manual y-axis and its limits do
    // not survive a store and a load.
    SweepSettings s;
    s.linearScale = roundToInt16(params[e.linearScale]);
    s.lowerFrequency = params[e.lower];
    s.upperFrequency = params[e.upper];
    s.pointCount = roundToInt16(params[e.points]);
    if (e.axisScales) {
        s.xAxisScale = roundToInt16(params[BlockEntry::LoopcheckXAxisScale]);
        s.yAxisScale = roundToInt16(params[BlockEntry::LoopcheckYAxisScale]);
    }
    return s;
}

void storeSweepSettings(SweepVariant variant, const SweepSettings& s, ParameterBlock& params) {
    const SweepEntries e = entriesOf(variant);
    // A single holds every 16-bit integer exactly, so loading this entry again gives the same
    // value.
    params[e.linearScale] = static_cast<float>(s.linearScale);
    params[e.lower] = s.lowerFrequency;
    params[e.upper] = s.upperFrequency;
    params[e.points] = static_cast<float>(s.pointCount);
    if (e.axisScales) {
        params[BlockEntry::LoopcheckXAxisScale] = static_cast<float>(s.xAxisScale);
        params[BlockEntry::LoopcheckYAxisScale] = static_cast<float>(s.yAxisScale);
    }
}

void applySweepDefaults(SweepVariant variant, SweepSettings& s) {
    const SweepLimits limits = sweepLimits(variant);
    if (variant == SweepVariant::Tolscan) {
        // One zero alone is not replaced here but by the checks further down: lower 0 with upper
        // 50 ends as 0.1 and 50.
        if (s.lowerFrequency == 0 && s.upperFrequency == 0) {
            s.lowerFrequency = limits.defaultLower;
            s.upperFrequency = limits.defaultUpper;
        }
        s.manualYScale = 0;
    } else {
        if (s.lowerFrequency == 0) s.lowerFrequency = limits.defaultLower;
        if (s.upperFrequency == 0) s.upperFrequency = limits.defaultUpper;
        if (s.xAxisScale == 0) s.xAxisScale = static_cast<int16_t>(limits.defaultAxisScale);
        if (s.yAxisScale == 0) s.yAxisScale = static_cast<int16_t>(limits.defaultAxisScale);
        if (s.xAxisScale > limits.maxAxisScale) s.xAxisScale = static_cast<int16_t>(limits.defaultAxisScale);
        if (s.yAxisScale > limits.maxAxisScale) s.yAxisScale = static_cast<int16_t>(limits.defaultAxisScale);
    }
    if (!pointCountAccepted(s.pointCount, limits))
        s.pointCount = static_cast<int16_t>(limits.defaultPoints);
    // Only a frequency the form would refuse gives way to its default: first
    // a lower one that is not positive, then an upper one that is not above
    // it or too many decades away; both only when the pair is still refused.
    if (!(s.lowerFrequency > 0) || !std::isfinite(s.lowerFrequency)) s.lowerFrequency = limits.defaultLower;
    // Example for tolscan: 500 and 50 are refused, so the upper becomes 100. That is still not
    // above 500, so the next test resets both, to 0.1 and 100.
    if (!frequenciesAccepted(s.lowerFrequency, s.upperFrequency, limits)) s.upperFrequency = limits.defaultUpper;
    if (!frequenciesAccepted(s.lowerFrequency, s.upperFrequency, limits)) {
        s.lowerFrequency = limits.defaultLower;
        s.upperFrequency = limits.defaultUpper;
    }
}

double log10Of(float x) { return std::log(static_cast<double>(x)) / 2.302585092994046; }

DecadeBounds decadeBounds(float lowerFrequency, float upperFrequency) {
    DecadeBounds b;
    // Subtracting almost a half before rounding works as a floor, adding it as a ceiling, with a
    // small tolerance for powers of ten. The single nearest 0.01 lies slightly below it and has a
    // logarithm just under -2; a full half would round it to -3, while this offset keeps it at -2.
    b.lowDecade = roundToInt16(log10Of(lowerFrequency) - kHalfBelow);
    b.highDecade = roundToInt16(log10Of(upperFrequency) + kHalfBelow);
    return b;
}

float frequencyRatio(float lowerFrequency, float upperFrequency, int pointCount) {
    // This also keeps the exponent below from dividing by zero when there is one point.
    if (pointCount < 2 || !(lowerFrequency > 0)) return 1.0f;
    // The quotient and the exponent are singles, and so is the power.
    const float quotient = upperFrequency / lowerFrequency;
    // There are n - 1 steps between n points. From 0.01 to 100 with 101 points the quotient is
    // 10000 and the exponent 0.01, giving a ratio of about 1.0965.
    const float exponent = 1.0f / static_cast<float>(pointCount - 1);
    return static_cast<float>(std::pow(static_cast<double>(quotient), static_cast<double>(exponent)));
}

std::vector<float> buildFrequencyGrid(SweepVariant variant, const SweepSettings& s) {
    const int n = s.pointCount;
    if (n < 2) return {};
    std::vector<float> f(static_cast<size_t>(n));
    if (s.linearScale != 0) {
        f[0] = s.lowerFrequency;
        if (variant == SweepVariant::Tolscan) {
            // The step is a double, but each point is narrowed to a single before the next one is
            // built on it. Computing lower + i * step instead would change the last digits of the
            // grid.
            const double step = (static_cast<double>(s.upperFrequency) - static_cast<double>(s.lowerFrequency)) /
                                static_cast<double>(n - 1);
            for (int i = 1; i < n; ++i)
                f[size_t(i)] = static_cast<float>(static_cast<double>(f[size_t(i - 1)]) + step);
        } else {
            // Rounding adds up along the sweep, so the last point can differ slightly from
            // upperFrequency.
            const float step = (s.upperFrequency - s.lowerFrequency) / static_cast<float>(n - 1);
            for (int i = 1; i < n; ++i) f[size_t(i)] = f[size_t(i - 1)] + step;
        }
        return f;
    }
    if (variant == SweepVariant::Tolscan) {
        // The grid runs over the widened decades, not the frequencies entered: 0.5 to 20 with 10
        // points starts at 0.1, multiplies by 1000^(1/9), about 2.154, and ends near 100.
        const DecadeBounds b = decadeBounds(s.lowerFrequency, s.upperFrequency);
        f[0] = static_cast<float>(std::pow(10.0, b.lowDecade));
        const double ratio = std::pow(std::pow(10.0, b.span()), 1.0 / static_cast<double>(n - 1));
        for (int i = 1; i < n; ++i) f[size_t(i)] = static_cast<float>(static_cast<double>(f[size_t(i - 1)]) * ratio);
    } else {
        // Here the entered lower frequency is the exact first point, and the products stay in
        // single precision.
        const float ratio = frequencyRatio(s.lowerFrequency, s.upperFrequency, n);
        f[0] = s.lowerFrequency;
        for (int i = 1; i < n; ++i) f[size_t(i)] = f[size_t(i - 1)] * ratio;
    }
    return f;
}

}  // namespace koru
