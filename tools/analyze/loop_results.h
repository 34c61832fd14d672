// What the loop commands of koru-analyze (margins, criterion, complement)
// compute beyond the analyses themselves: the headline items, the names of
// their kinds and the notes on what is missing. Their writers and the
// Python module read these, so both say the same.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/complement.h"
#include "analysis/loop_crossings.h"
#include "analysis/loop_margins.h"
#include "analysis/nyquist_intervals.h"
#include "tools/analyze/command_context.h"

namespace koru::analyze {

// margins: the crossings of the whole axis and the classic margins.
struct MarginsResult {
    LoopCrossings crossings;
    ClassicMargins margins;
    std::vector<Note> notes;  // every note of the JSON output
};
MarginsResult computeMargins(const NetworkFunction& function);

// "finite", "origin", "infinite".
const char* axisPassName(AxisPass pass);
// Why a real-axis crossing has no value or decibels ("" for a finite one).
std::string axisPassNote(const RealAxisCrossing& c);
// 20 log10 |value|, none for 0 or an infinite value.
std::optional<double> crossingDecibels(double value);

// criterion: the note of one interval ("" when it has none).
std::string criterionIntervalNote(const CriterionInterval& interval);

// complement --type low|high. Throws DataFileError naming `label` when the
// function's degrees are beyond the computation.
struct ComplementResult {
    FunctionType type = FunctionType::none;
    ComplementComputation computation;
    std::vector<Note> notes;
};
ComplementResult computeComplement(const NetworkFunction& function, FunctionType type, const std::string& label);

}  // namespace koru::analyze
