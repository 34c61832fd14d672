// koru-analyze response: H(jw) over the sweep.
//
// CSV columns: w, magnitude, db, phase_deg (unwrapped), phase_360_deg,
// group_delay, note. JSON: points [{w, magnitude, db, phase_deg,
// phase_360_deg, group_delay}] and notes [{w, reason}].
#include "analysis/frequency_response.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/csv_table.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

void writeCsv(const FrequencyResponse& response, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    CsvTable csv(context.out, {{"w", u.unit},
                               {"magnitude", ""},
                               {"db", "dB"},
                               {"phase_deg", "deg"},
                               {"phase_360_deg", "deg"},
                               {"group_delay", u.delayUnit},
                               {"note", ""}});
    for (const ResponsePoint& p : response.points) {
        csv.number(u.shown(p.w)).number(p.magnitude).number(p.db).number(p.phaseDeg);
        csv.number(p.phase360);
        csv.number(p.groupDelay ? std::optional<double>(u.shownDelay(*p.groupDelay)) : std::nullopt);
        csv.text(p.note).endRow();
    }
}

void writeJson(const FrequencyResponse& response, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    std::vector<Note> notes;
    json.key("points").beginArray();
    for (const ResponsePoint& p : response.points) {
        json.beginObject(true);
        json.member("w", u.shown(p.w));
        json.member("magnitude", p.magnitude);
        json.member("db", p.db);
        json.member("phase_deg", p.phaseDeg);
        json.member("phase_360_deg", p.phase360);
        json.key("group_delay");
        json.value(p.groupDelay ? std::optional<double>(u.shownDelay(*p.groupDelay)) : std::nullopt);
        json.endObject();
        if (!p.note.empty()) {
            notes.push_back({p.w, p.note});
        }
    }
    json.endArray();
    endJsonDocument(json, context, notes);
}

}  // namespace

void runResponse(CommandContext& context) {
    const FrequencyResponse response = networkFunctionResponse(context.input.function, context.frequencies);
    if (context.options.plot) {
        plotResponse(response, context);
    }
    if (context.options.format == OutputFormat::json) {
        writeJson(response, context);
    } else {
        writeCsv(response, context);
    }
}

}  // namespace koru::analyze
