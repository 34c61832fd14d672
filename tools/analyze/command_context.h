// What a command of koru-analyze gets, and the pieces of output that every
// command writes the same way.
//
// A command computes a plain result (a struct of vectors from analysis/)
// and hands it to its writers: one for CSV, one for JSON (and any later
// presentation, such as a plot, is one more reader of the same result).
// The bytes go into `out`; the program writes them to standard output or
// to --output only when the command has succeeded, so a failure never
// leaves half a result. A long result is given to `drain` while it is
// written (a regular file still appears only whole, by its rename), once
// the command has computed all of it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/analyze/analysis_input.h"
#include "tools/analyze/analyze_options.h"
#include "tools/analyze/frequency_units.h"
#include "tools/analyze/json_writer.h"

namespace koru::analyze {

// Takes the bytes written so far (and the caller clears them).
using OutputDrain = std::function<void(const std::string&)>;

struct CommandContext {
    const AnalyzeOptions& options;
    const AnalysisInput& input;
    FrequencyUnits units;
    std::vector<double> frequencies;  // in the file's units
    std::string out;                  // the result's bytes
    bool linearSweep = false;         // the frequencies are spaced linearly
    OutputDrain drain = {};           // empty: every byte stays in out
};

// A reason why a value is missing, at a frequency (in the file's units)
// or, without one, for the whole result.
struct Note {
    std::optional<double> w;
    std::string reason;
};

// Opens the JSON document: "command", "input", "title", "frequency_unit",
// and "delay_unit" members first. The caller writes its own members and
// then calls endJsonDocument.
void beginJsonDocument(JsonWriter& json, const CommandContext& context);
// Writes the "notes" array ([{w, reason}], w in the shown unit or null) and
// closes the document.
void endJsonDocument(JsonWriter& json, const CommandContext& context, const std::vector<Note>& notes);

}  // namespace koru::analyze
