// koru-analyze nichols: the open loop over the sweep as the Nichols chart
// reads it, its gain in dB against its (unwrapped) phase; --plot draws it
// over the M contours (|T| of the loop closed with unit negative feedback,
// T = P/(1 + P)) and the N contours (arg T).
//
// CSV: w, db, phase_deg, note. JSON: points [{w, db, phase_deg}].
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/csv_table.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

void runNichols(CommandContext& context) {
    const NetworkFunction& fn = context.input.function;
    const FrequencyResponse r =
        computeFrequencyResponse(fn.numerator, fn.denominator, context.frequencies, {fn.zeros, fn.poles});
    if (context.options.plot) {
        plotNichols(r, context);
    }
    const FrequencyUnits& u = context.units;
    if (context.options.format == OutputFormat::json) {
        JsonWriter json(context.out);
        beginJsonDocument(json, context);
        std::vector<Note> notes;
        json.key("points").beginArray();
        for (const ResponsePoint& p : r.points) {
            json.beginObject(true).member("w", u.shown(p.w)).member("db", p.db).member("phase_deg", p.phaseDeg);
            json.endObject();
            if (!p.note.empty()) notes.push_back({p.w, p.note});
        }
        json.endArray();
        endJsonDocument(json, context, notes);
    } else {
        CsvTable csv(context.out, {{"w", u.unit}, {"db", "dB"}, {"phase_deg", "deg"}, {"note", ""}});
        for (const ResponsePoint& p : r.points) {
            csv.number(u.shown(p.w)).number(p.db).number(p.phaseDeg).text(p.note).endRow();
        }
    }
}

}  // namespace koru::analyze
