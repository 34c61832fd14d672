// The command line of koru-analyze:
//   koru-analyze COMMAND [INPUT] [options]
// read into one plain struct. All option handling lives here, so that the
// parser can be exchanged without touching the commands.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/command_line.h"

namespace koru::analyze {

enum class OutputFormat { csv, json };

// The largest --monte-carlo: the samples are kept in memory (8 bytes per
// sample and frequency).
inline constexpr int kMaxMonteCarloSamples = 1000000;

// A command line that cannot be run: exit status 2 with one line
// (platform/command_line.h).
using koru::UsageError;

// The most points a sweep or a time response may have: a response of that
// size takes about 90 MB with its text (a million took 880 MB); a larger
// --points is refused before anything is computed.
inline constexpr int kMaximumPoints = 100000;

struct AnalyzeOptions {
    std::string command;
    std::string input;                 // data folder or netlist; empty = current folder
    std::optional<std::string> transferFunction;  // --tf EXPR
    std::string output;                // --output FILE; empty = standard output
    OutputFormat format = OutputFormat::csv;
    std::optional<double> from;        // --from F
    std::optional<double> to;          // --to F
    std::optional<int> points;         // --points N, at most kMaximumPoints
    std::optional<bool> linear;        // --lin (true) / --log (false)
    bool hertz = false;                // --hz: frequencies in and out in hertz
    std::optional<std::string> element;  // --element NAME
    std::optional<std::string> complementType;  // --type low|high
    // Netlist input (the options of koru-import).
    std::optional<std::string> outputNodes;   // --node NODE[,NODE]
    std::optional<double> normalizeHz;        // --normalize HZ
    // Plots and tolerances.
    std::optional<std::string> plot;          // --plot FILE (.svg, .png, .pdf)
    int plotWidth = 1200, plotHeight = 800;   // --plot-size WxH, in pixels
    bool margins = false;                     // --margins: marked on the Bode plot
    std::optional<double> k;                  // --k K: 1/K on the Nyquist plot
    bool logRadius = false;                   // --log-radius: compressed Nyquist plot
    std::optional<int> top;                   // --top N: curves of the sensitivity plot
    // --xlim A,B: the x range of every plot; --ylim A,B: the y range of the
    // first panel, a second --ylim that of the second (Bode: phase).
    std::optional<std::pair<double, double>> xlim;
    std::vector<std::pair<double, double>> ylim;
    std::optional<std::string> zoom;          // --zoom critical|dominant|all
    std::vector<std::string> overlays;        // --overlay FILE.csv, each one a series
    std::optional<std::string> tolerances;    // --tol 'R=1%,C=5%'
    std::optional<std::string> toleranceFile; // --tol-file FILE
    std::optional<int> monteCarlo;            // --monte-carlo N
    std::optional<unsigned long long> seed;   // --seed S
    std::optional<std::string> distribution;  // --distribution uniform|normal
    // Time responses, root locus, noise.
    std::optional<double> settlePct;          // --settle PCT: the settling band of step
    bool negative = false;                    // --negative: the root locus for K < 0
    std::optional<double> temperature;        // --temperature K: of the noise
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name. Throws UsageError for an
// unknown command or option, a missing or malformed option value, or a
// second input.
AnalyzeOptions parseAnalyzeOptions(const std::vector<std::string>& arguments);

// The synopsis shown in the one line of every usage error.
extern const char* const kUsageLine;
// The text of --help: commands, options, the CSV and JSON layouts.
std::string helpText();

}  // namespace koru::analyze
