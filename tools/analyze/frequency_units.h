// The frequency unit of a network function and of koru-analyze's output.
//
// A data file's frequencies are normalized: with block entry 1 = 1 they are
// multiples of wo = 2 pi f0, f0 = block entry 2 in hertz, so w = 1 is f0;
// otherwise they are angular frequencies in rad/s (wo = 1 rad/s). With
// --hz the command line and the output use hertz instead:
//   f = w * f0          (entry 1 = 1)
//   f = w / (2 pi)      (otherwise)
// Group delay is in the reciprocal of the file's angular unit (1/wo), or in
// seconds with --hz.
#pragma once

#include <string>
#include <vector>

#include "common/frequency_grid.h"
#include "common/network_function.h"

namespace koru::analyze {

struct AnalyzeOptions;

struct FrequencyUnits {
    bool hertz = false;
    double hertzPerUnit = 1;  // f in Hz = w * hertzPerUnit
    std::string unit;         // unit of the frequencies written: "w/wo", "rad/s", "Hz"
    std::string delayUnit;    // unit of group delays written: "1/wo", "s"

    double shown(double w) const { return hertz ? w * hertzPerUnit : w; }
    double fromShown(double value) const { return hertz ? value / hertzPerUnit : value; }
    // A group delay in the file's units (1/w) as written.
    double shownDelay(double delay) const;
};

FrequencyUnits frequencyUnits(const ParameterBlock& params, bool hertz);

// The frequencies to analyse, in the file's units: --from, --to, --points,
// --lin/--log where given (in the shown unit), each missing one from the
// file's own sweep settings of `variant` (the form's defaults where the file
// has none; tolscan's logarithmic sweep spans whole decades, as in the
// program). Throws UsageError for a sweep that cannot be made (a bound that
// is not positive on a logarithmic scale, an upper bound not above the lower
// one, fewer than 1 point). `linear`, when given, tells whether the sweep is
// linear.
std::vector<double> analysisFrequencies(const AnalyzeOptions& options, const ParameterBlock& params,
                                        SweepVariant variant, const FrequencyUnits& units, bool* linear = nullptr);

}  // namespace koru::analyze
