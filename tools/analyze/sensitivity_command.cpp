// koru-analyze sensitivity: the |H(jw)| sensitivity of every element (or of
// --element NAME) at every frequency, ranked by the largest magnitude over
// the band.
//
// CSV: one record per element and frequency, the elements in rank order:
// element, w, sensitivity, note. JSON: w [..] (the frequencies), elements
// [{name, rank, value, peak, sensitivity: [one per w]}], notes [{w, reason}].
#include "analysis/element_sensitivity.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/element_choice.h"
#include "tools/analyze/plot_output.h"
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

namespace {

// The CSV lines (element x frequency, millions for a large circuit) and the
// JSON elements are made one at a time as they are written.
Document sensitivityDocument(const SensitivitySweep& sweep, const CircuitModel& model, const FrequencyUnits& u) {
    const size_t points = sweep.frequencies.size();
    auto line = [&sweep, &model, &u, points](size_t i) {
        const ElementSensitivity& es = sweep.elements[points ? i / points : 0];
        const size_t p = points ? i % points : 0;
        return Record{{{"element", "", elementName(model, es.element)},
                       {"w", u.unit, u.shown(sweep.frequencies[p])},
                       {"sensitivity", "", es.values[p]}},
                      {std::nullopt, sweep.notes[p]}};
    };
    auto element = [&sweep, &model](size_t i) {
        const ElementSensitivity& es = sweep.elements[i];
        return Record{{{"name", "", elementName(model, es.element)},
                       {"rank", "", static_cast<long long>(i + 1)},
                       {"value", "", model.values[static_cast<size_t>(es.element - 1)]},
                       {"peak", "", es.peak},
                       {"sensitivity", "", es.values}}};
    };
    Numbers w;
    w.reserve(points);
    for (const double f : sweep.frequencies) w.push_back(u.shown(f));
    Document doc;
    Member lines{"lines", RecordRows{sweep.elements.size() * points, line}, csvLines(),
                 Record{{{"element", "", std::string()}, {"w", u.unit, 0.0}, {"sensitivity", "", 0.0}}}};
    lines.inJson = false;
    doc.members = {scalar("w", std::move(w)), std::move(lines),
                   {"elements", RecordRows{sweep.elements.size(), element}}};
    for (size_t p = 0; p < sweep.notes.size(); ++p) {
        if (!sweep.notes[p].empty()) doc.notes.push_back({sweep.frequencies[p], sweep.notes[p]});
    }
    return doc;
}

}  // namespace

void runSensitivity(CommandContext& context) {
    const CircuitModel& model = *context.input.circuit;
    const SensitivitySweep sweep =
        computeSensitivitySweep(model, context.frequencies, chosenElements(context.options, model));
    if (context.options.plot) {
        plotSensitivity(sweep, model, context);
    }
    writeDocument(sensitivityDocument(sweep, model, context.units), context);
}

}  // namespace koru::analyze
