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
#include "tools/analyze/csv_table.h"
#include "tools/analyze/element_choice.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

void writeCsv(const SensitivitySweep& sweep, const CircuitModel& model, CommandContext& context) {
    context.out.reserve(context.out.size() + 48 * sweep.elements.size() * sweep.frequencies.size());
    CsvTable csv(context.out, {{"element", ""}, {"w", context.units.unit}, {"sensitivity", ""}, {"note", ""}});
    for (const ElementSensitivity& es : sweep.elements) {
        for (size_t p = 0; p < sweep.frequencies.size(); ++p) {
            csv.text(elementName(model, es.element)).number(context.units.shown(sweep.frequencies[p]));
            csv.number(es.values[p]).text(sweep.notes[p]).endRow();
        }
    }
}

void writeJson(const SensitivitySweep& sweep, const CircuitModel& model, CommandContext& context) {
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    json.key("w").beginArray(true);
    for (const double w : sweep.frequencies) {
        json.value(context.units.shown(w));
    }
    json.endArray();
    json.key("elements").beginArray();
    int rank = 0;
    for (const ElementSensitivity& es : sweep.elements) {
        json.beginObject(true);
        json.member("name", elementName(model, es.element));
        json.member("rank", ++rank);
        json.member("value", model.values[static_cast<size_t>(es.element - 1)]);
        json.member("peak", es.peak);
        json.key("sensitivity").beginArray();
        for (const auto& v : es.values) {
            json.value(v);
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    std::vector<Note> notes;
    for (size_t p = 0; p < sweep.notes.size(); ++p) {
        if (!sweep.notes[p].empty()) {
            notes.push_back({sweep.frequencies[p], sweep.notes[p]});
        }
    }
    endJsonDocument(json, context, notes);
}

}  // namespace

void runSensitivity(CommandContext& context) {
    const CircuitModel& model = *context.input.circuit;
    const SensitivitySweep sweep =
        computeSensitivitySweep(model, context.frequencies, chosenElements(context.options, model));
    if (context.options.plot) {
        plotSensitivity(sweep, model, context);
    }
    if (context.options.format == OutputFormat::json) {
        writeJson(sweep, model, context);
    } else {
        writeCsv(sweep, model, context);
    }
}

}  // namespace koru::analyze
