// koru-analyze noise: the output noise density of the circuit over the
// sweep from the thermal noise of every resistor at --temperature K
// (default 300.15) and the amplifiers' EN and IN, each contribution, the
// input-referred density and the totals over the band
// (analysis/noise_analysis.h). Needs the circuit.
//
// CSV: kind, w, element, onoise, inoise, total, share, note; kind = point
// (w, onoise in V/sqrt(Hz), inoise), contribution (element, total in V rms,
// share; ranked), total (onoise total, inoise total). JSON: temperature,
// points [{w, onoise, inoise}], contributions [{element, total, share}],
// total_onoise, total_inoise, rule (the integration rule in words).
#include <cmath>

#include "analysis/noise_analysis.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/csv_table.h"
#include "tools/analyze/element_choice.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

const char* const kRule =
    "each density integrated over f in Hz between neighbouring points as the power law through both ends "
    "(exact for asymptotic slopes; a trapezoid where a density is 0)";

void writeCsv(const NoiseAnalysis& r, const CircuitModel& model, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    CsvTable csv(context.out, {{"kind", ""}, {"w", u.unit}, {"element", ""}, {"onoise", "V/sqrt(Hz)"},
                               {"inoise", "V/sqrt(Hz)"}, {"total", "V"}, {"share", ""}, {"note", ""}});
    for (const NoisePoint& p : r.points) {
        csv.text("point").number(u.shown(p.w)).empty().number(p.onoise).number(p.inoise).empty().empty();
        csv.text(p.note).endRow();
    }
    for (const NoiseContribution& c : r.contributions) {
        csv.text("contribution").empty().text(elementName(model, c.element)).empty().empty().number(c.total);
        csv.number(c.share).empty().endRow();
    }
    std::string note = kRule;
    for (const std::string& n : r.notes) note += "; " + n;
    csv.text("total").empty().empty().number(r.totalOnoise).number(r.totalInoise).empty().empty().text(note).endRow();
}

void writeJson(const NoiseAnalysis& r, const CircuitModel& model, double temperature, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    json.member("temperature", temperature);
    std::vector<Note> notes;
    json.key("points").beginArray();
    for (const NoisePoint& p : r.points) {
        json.beginObject(true).member("w", u.shown(p.w)).member("onoise", p.onoise).member("inoise", p.inoise);
        json.endObject();
        if (!p.note.empty()) notes.push_back({p.w, p.note});
    }
    json.endArray();
    json.key("contributions").beginArray();
    for (const NoiseContribution& c : r.contributions) {
        json.beginObject(true).member("element", elementName(model, c.element)).member("total", c.total);
        json.member("share", c.share).endObject();
    }
    json.endArray();
    json.member("total_onoise", r.totalOnoise);
    json.member("total_inoise", r.totalInoise);
    json.member("rule", kRule);
    for (const std::string& n : r.notes) notes.push_back({std::nullopt, n});
    endJsonDocument(json, context, notes);
}

}  // namespace

void runNoise(CommandContext& context) {
    const CircuitModel& model = *context.input.circuit;
    const double temperature = context.options.temperature.value_or(kDefaultTemperature);
    const NoiseAnalysis r = computeNoise(model, context.frequencies, context.units.hertzPerUnit, temperature);
    if (context.options.plot) {
        plotNoise(r, model, context);
    }
    if (context.options.format == OutputFormat::json) {
        writeJson(r, model, temperature, context);
    } else {
        writeCsv(r, model, context);
    }
}

}  // namespace koru::analyze
