// --plot FILE: the figure of a command's result, drawn by the plotting
// module (plot/) from the very result the CSV and JSON writers read. Each
// command that draws has one function here, defined in NAME_plot.cpp.
#pragma once

#include <string>

#include "analysis/element_sensitivity.h"
#include "analysis/closed_loop.h"
#include "analysis/frequency_response.h"
#include "analysis/noise_analysis.h"
#include "analysis/root_locus.h"
#include "analysis/time_response.h"
#include "plot/figure.h"
#include "tools/analyze/command_context.h"

namespace koru::analyze {

// Writes `figure` to the --plot file; a file that cannot be written is a
// FatalError naming it (exit status 1).
void writePlot(const plot::Figure& figure, const CommandContext& context);

// The title of a plot: the network function's title, else the input.
std::string plotTitle(const CommandContext& context);
// The frequency axis: "w (w/wo)", "w (rad/s)", "f (Hz)".
std::string frequencyAxisLabel(const CommandContext& context);

// response: the Bode plot, with the margins of the loop closed by K = -1
// when --margins is given.
void plotResponse(const FrequencyResponse& response, const CommandContext& context);
// margins, criterion: the Nyquist plot of the network function (--k,
// --log-radius) with the real-axis crossings `markedRe` marked. These
// commands take the whole frequency axis and no sweep, so the curve is
// drawn through 4001 points from a hundredth of the lowest to a hundred
// times the highest frequency that matters (crossings, |zeros|, |poles|).
void plotNyquist(const std::vector<double>& markedRe, const CommandContext& context);
// sensitivity: the --top N elements (default 6).
void plotSensitivity(const SensitivitySweep& sweep, const CircuitModel& model, const CommandContext& context);
// roots: the pole-zero map of the file's zeros and poles.
void plotRoots(const CommandContext& context);
// step, impulse: y(t) with the step information marked (step).
void plotTimeResponse(const TimeResponse& response, bool step, double settlePct, const CommandContext& context);
// rlocus: the branches in the complex plane with the poles, zeros,
// asymptotes, break-away points and axis crossings.
void plotRootLocus(const RootLocus& locus, const CommandContext& context);
// closed-loop: the Bode plot of T and S.
void plotClosedLoop(const ClosedLoop& loop, const CommandContext& context);
// nichols: the open loop on the Nichols chart (M and N contours).
void plotNichols(const FrequencyResponse& response, const CommandContext& context);
// noise: the output and input-referred densities and the --top N
// contributions.
void plotNoise(const NoiseAnalysis& noise, const CircuitModel& model, const CommandContext& context);

}  // namespace koru::analyze
