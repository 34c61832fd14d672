// --overlay FILE.csv: a CSV file as koru-analyze writes it, read back as
// curves to draw beside the result (another circuit, a measurement). The
// header names the columns ("w (rad/s)", "db (dB)", ...); a column is found
// by the name before its unit, and the w unit must be the plot's.
#pragma once

#include <string>

#include "plot/bode_figure.h"
#include "plot/sensitivity_figure.h"

namespace koru::analyze {

// Columns w and db (or magnitude, turned into dB), phase_deg when present.
// Throws FatalError naming the file (and the line) when it cannot be read
// or lacks the columns.
plot::BodeOverlay readResponseOverlay(const std::string& path, const std::string& frequencyUnit);

// Columns element, w and sensitivity: one curve per element, in the order
// of the file.
plot::SensitivityOverlay readSensitivityOverlay(const std::string& path, const std::string& frequencyUnit);

}  // namespace koru::analyze
