/*
 * Settles the unit in which frequencies are shown and turns the file's sweep settings, overridden
 * by the command line, into the list of frequencies to compute. frequencyUnits() has to run first,
 * because analysisFrequencies() converts --from and --to with its result. Sweep bounds are held in
 * the file's units; shown units appear just in the options read and in the error messages.
 */
#include "tools/analyze/frequency_units.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <numbers>

#include "analysis/frequency_points.h"
#include "common/number_format.h"
#include "tools/analyze/analyze_options.h"

namespace koru::analyze {

namespace {

// A single of the file as the decimal number it was written as: the
// shortest digits of the single, read as a double (0.01f gives 0.01, not
// 0.009999999776).
double decimalOf(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars() writes no terminating zero, so the digits are copied into a string before
    // strtod() reads them.
    return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

}  // namespace

double FrequencyUnits::shownDelay(double delay) const {
    // A delay scales inversely to frequency. With f0 = 1000 Hz a delay of 1 becomes 1 / 6283.2 =
    // 0.000159 s; for a file in rad/s the divisor is 1 and the value stays.
    return hertz ? delay / (2 * std::numbers::pi * hertzPerUnit) : delay;
}

FrequencyUnits frequencyUnits(const ParameterBlock& params, bool hertz) {
    FrequencyUnits units;
    units.hertz = hertz;
    // The mode entry alone is not enough: fromShown() divides by the factor made from f0, so a
    // zero, negative or non-finite f0 falls back to rad/s.
    const bool normalized = params[BlockEntry::FrequencyMode] == 1.0f && params[BlockEntry::NormalizingFrequency] > 0.0f && std::isfinite(params[BlockEntry::NormalizingFrequency]);
    units.hertzPerUnit = normalized ? decimalOf(params[BlockEntry::NormalizingFrequency]) : 1.0 / (2 * std::numbers::pi);
    if (hertz) {
        units.unit = "Hz";
        units.delayUnit = "s";
    } else if (normalized) {
        units.unit = "w/wo";
        units.delayUnit = "1/wo";
    } else {
        units.unit = "rad/s";
        units.delayUnit = "s";
    }
    return units;
}

std::vector<double> analysisFrequencies(const AnalyzeOptions& options, const ParameterBlock& params,
                                        SweepVariant variant, const FrequencyUnits& units, bool* linear) {
    SweepSettings settings = loadSweepSettings(variant, params);
    applySweepDefaults(variant, settings);
    FrequencySweep sweep;
    sweep.linear = settings.linearScale != 0;
    sweep.from = decimalOf(settings.lowerFrequency);
    sweep.to = decimalOf(settings.upperFrequency);
    // The decade bounds are set before the options are read, so --from or --to still replaces its
    // own bound.
    if (variant == SweepVariant::Tolscan && !sweep.linear) {
        const DecadeBounds decades = decadeBounds(settings.lowerFrequency, settings.upperFrequency);
        sweep.from = std::pow(10.0, decades.lowDecade);
        sweep.to = std::pow(10.0, decades.highDecade);
    }
    sweep.points = settings.pointCount;
    if (options.linear) {
        sweep.linear = *options.linear;
    }
    if (options.from) {
        // With --hz and f0 = 1000 Hz, --from 500 becomes w = 0.5.
        sweep.from = units.fromShown(*options.from);
    }
    if (options.to) {
        sweep.to = units.fromShown(*options.to);
    }
    if (options.points) {
        sweep.points = *options.points;
    }
    auto shown = [&](double w) { return exchangeDouble(units.shown(w)); };
    if (sweep.points < 1) {
        throw UsageError("--points must be at least 1");
    }
    // Written as a negated comparison so that a NaN is refused too.
    if (!sweep.linear && !(sweep.from > 0)) {
        throw UsageError("a logarithmic sweep needs a positive lower frequency (it is " +
                         shown(sweep.from) + "); use --from or --lin");
    }
    if (sweep.linear && sweep.from < 0) {
        throw UsageError("the lower frequency must not be negative (it is " + shown(sweep.from) + ")");
    }
    // A single point needs no upper bound above the lower one.
    if (sweep.points > 1 && !(sweep.to > sweep.from)) {
        throw UsageError("the upper frequency (" + shown(sweep.to) +
                         ") must lie above the lower one (" + shown(sweep.from) + ")");
    }
    // An infinite upper bound passes the comparisons above and is caught here.
    if (!std::isfinite(sweep.from) || !std::isfinite(sweep.to)) {
        throw UsageError("the frequencies must be finite numbers");
    }
    if (linear) *linear = sweep.linear;
    return sweepFrequencies(sweep);
}

}  // namespace koru::analyze
