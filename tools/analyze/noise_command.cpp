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
#include "tools/analyze/element_choice.h"
#include "tools/analyze/plot_output.h"
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

namespace {

const char* const kRule =
    "each density integrated over f in Hz between neighbouring points as the power law through both ends "
    "(exact for asymptotic slopes; a trapezoid where a density is 0)";

// The element column stands before the densities in the CSV table.
Record pointRecord(const NoisePoint& p, const FrequencyUnits& u) {
    return {{{"w", u.unit, u.shown(p.w)},
             {"element", "", std::monostate{}, FieldFormats::csvOnly},
             {"onoise", "V/sqrt(Hz)", p.onoise},
             {"inoise", "V/sqrt(Hz)", p.inoise}},
            {std::nullopt, p.note}};
}

Record contributionRecord(const NoiseContribution& c, const CircuitModel& model) {
    return {{{"element", "", c.element > 0 ? elementName(model, c.element) : std::string()},
             {"total", "V", c.total},
             {"share", "", c.share}}};
}

Document noiseDocument(const NoiseAnalysis& r, const CircuitModel& model, double temperature, const FrequencyUnits& u) {
    Document doc;
    for (const NoisePoint& p : r.points)
        if (!p.note.empty()) doc.notes.push_back({p.w, p.note});
    for (const std::string& n : r.notes) doc.notes.push_back({std::nullopt, n});
    std::string totalNote = kRule;
    for (const std::string& n : r.notes) totalNote += "; " + n;
    doc.members = {
        scalar("temperature", temperature),
        {"points", recordsOf(r.points, pointRecord, u), csvKind("point"), pointRecord({}, u)},
        {"contributions", recordsOf(r.contributions, contributionRecord, model), csvKind("contribution"),
         contributionRecord({}, model)},
        csvLinesOnly("total", {{{{"onoise", "V/sqrt(Hz)", r.totalOnoise}, {"inoise", "V/sqrt(Hz)", r.totalInoise}},
                               {std::nullopt, totalNote}}}),
        scalar("total_onoise", r.totalOnoise),
        scalar("total_inoise", r.totalInoise),
        scalar("rule", std::string(kRule)),
    };
    return doc;
}

}  // namespace

void runNoise(CommandContext& context) {
    const CircuitModel& model = *context.input.circuit;
    const double temperature = context.options.temperature.value_or(kDefaultTemperature);
    const NoiseAnalysis r = computeNoise(model, context.frequencies, context.units.hertzPerUnit, temperature);
    if (context.options.plot) {
        plotNoise(r, model, context);
    }
    writeDocument(noiseDocument(r, model, temperature, context.units), context);
}

}  // namespace koru::analyze
