/*
 * Turns --element into an element number, and numbers back into names. Numbers start at 1 while
 * the elements vector starts at 0, hence the shift by one in both directions. Names are compared
 * without regard to case, and the first match in the table decides.
 */
#include "tools/analyze/element_choice.h"

#include <algorithm>

#include "platform/text_case.h"
#include "tools/analyze/analyze_options.h"

namespace koru::analyze {

const std::string& elementName(const CircuitModel& model, int element) {
    return model.function.elements[static_cast<size_t>(element - 1)].name;
}

std::vector<int> chosenElements(const AnalyzeOptions& options, const CircuitModel& model) {
    if (!options.element) {
        return {};
    }
    const std::vector<int> differentiable = differentiableElements(model);
    std::string names;
    for (const int e : differentiable) {
        names += (names.empty() ? "" : " ") + elementName(model, e);
    }
    // Searches the whole table rather than only the differentiable elements, so that an element
    // without a sensitivity gets its own message instead of "no such element".
    for (size_t i = 0; i < model.function.elements.size(); ++i) {
        const int e = static_cast<int>(i) + 1;
        if (!equalsNoCase(model.function.elements[i].name, *options.element)) {
            continue;
        }
        if (std::find(differentiable.begin(), differentiable.end(), e) == differentiable.end()) {
            throw UsageError("--element " + *options.element +
                             ": its value has no sensitivity (these elements have one: " + names + ")");
        }
        return {e};
    }
    throw UsageError("--element " + *options.element + ": no such element (there are " +
                     (names.empty() ? std::string("none with a sensitivity") : names) + ")");
}

}  // namespace koru::analyze
