// The elements a circuit command reports on: every element whose value has
// a derivative, or the one named by --element.
#pragma once

#include <vector>

#include "analysis/circuit_model.h"

namespace koru::analyze {

struct AnalyzeOptions;

// 1-based element numbers; empty means every differentiable element. An
// --element that names no element of the table, or one whose value has no
// derivative, is a UsageError that lists the names there are.
std::vector<int> chosenElements(const AnalyzeOptions& options, const CircuitModel& model);

// The element's name as the table holds it.
const std::string& elementName(const CircuitModel& model, int element);

}  // namespace koru::analyze
