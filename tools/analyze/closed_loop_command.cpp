// koru-analyze closed-loop: the loop P closed with the gain --k K (default
// 1, negative unity feedback): T = K P/(1 + K P) and S = 1/(1 + K P) over
// the sweep, the peaks Mt and Ms over the whole axis with their
// frequencies, and the bandwidth of T (analysis/closed_loop.h).
//
// CSV: kind, w, t_magnitude, t_db, t_phase_deg, s_magnitude, s_db,
// s_phase_deg, note; kind = point per frequency, then mt (w, t_magnitude,
// t_db), ms (w, s_magnitude, s_db) and bandwidth (w). JSON: k, stable,
// points [{w, t_magnitude, t_db, t_phase_deg, s_magnitude, s_db,
// s_phase_deg}], mt {value, db, w}, ms {value, db, w} (w null: as w tends
// to infinity), bandwidth (null when there is none).
#include <cmath>

#include "analysis/closed_loop.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/csv_table.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

std::optional<double> decibels(double v) {
    return v > 0 && std::isfinite(v) ? std::optional<double>(20 * std::log10(v)) : std::nullopt;
}

std::optional<double> shownW(const FrequencyUnits& u, const std::optional<double>& w) {
    return w ? std::optional<double>(u.shown(*w)) : std::nullopt;
}

std::string pointNote(const ResponsePoint& t, const ResponsePoint& s) {
    if (t.note.empty()) return s.note.empty() ? "" : "S: " + s.note;
    return "T: " + t.note + (s.note.empty() ? "" : "; S: " + s.note);
}

void writeCsv(const ClosedLoop& c, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    CsvTable csv(context.out, {{"kind", ""}, {"w", u.unit}, {"t_magnitude", ""}, {"t_db", "dB"},
                               {"t_phase_deg", "deg"}, {"s_magnitude", ""}, {"s_db", "dB"},
                               {"s_phase_deg", "deg"}, {"note", ""}});
    for (size_t i = 0; i < c.t.points.size(); ++i) {
        const ResponsePoint& t = c.t.points[i];
        const ResponsePoint& s = c.s.points[i];
        csv.text("point").number(u.shown(t.w)).number(t.magnitude).number(t.db).number(t.phaseDeg);
        csv.number(s.magnitude).number(s.db).number(s.phaseDeg).text(pointNote(t, s)).endRow();
    }
    const char* infinite = "the peak is approached as w tends to infinity";
    csv.text("mt").number(shownW(u, c.mt.w)).number(c.mt.value).number(decibels(c.mt.value));
    csv.empty().empty().empty().empty().text(c.mt.w ? "" : infinite).endRow();
    csv.text("ms").number(shownW(u, c.ms.w)).empty().empty().empty().number(c.ms.value);
    csv.number(decibels(c.ms.value)).empty().text(c.ms.w ? "" : infinite).endRow();
    csv.text("bandwidth").number(shownW(u, c.bandwidth)).empty().empty().empty().empty().empty().empty();
    csv.text(c.bandwidth ? "" : "no bandwidth").endRow();
}

void writePeak(JsonWriter& json, const char* name, const FunctionPeak& peak, const FrequencyUnits& u) {
    json.key(name).beginObject(true);
    json.member("value", peak.value).member("db", decibels(peak.value)).member("w", shownW(u, peak.w));
    json.endObject();
}

void writeJson(const ClosedLoop& c, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    json.member("k", c.k);
    json.member("stable", c.stable);
    std::vector<Note> notes;
    json.key("points").beginArray();
    for (size_t i = 0; i < c.t.points.size(); ++i) {
        const ResponsePoint& t = c.t.points[i];
        const ResponsePoint& s = c.s.points[i];
        json.beginObject(true).member("w", u.shown(t.w));
        json.member("t_magnitude", t.magnitude).member("t_db", t.db).member("t_phase_deg", t.phaseDeg);
        json.member("s_magnitude", s.magnitude).member("s_db", s.db).member("s_phase_deg", s.phaseDeg);
        json.endObject();
        const std::string note = pointNote(t, s);
        if (!note.empty()) notes.push_back({t.w, note});
    }
    json.endArray();
    writePeak(json, "mt", c.mt, u);
    writePeak(json, "ms", c.ms, u);
    json.member("bandwidth", shownW(u, c.bandwidth));
    for (const std::string& n : c.notes) notes.push_back({std::nullopt, n});
    endJsonDocument(json, context, notes);
}

}  // namespace

void runClosedLoop(CommandContext& context) {
    const NetworkFunction& fn = context.input.function;
    const double k = context.options.k.value_or(1.0);
    const ClosedLoop c = computeClosedLoop(fn.numerator, fn.denominator, k, context.frequencies);
    if (context.options.plot) {
        plotClosedLoop(c, context);
    }
    if (context.options.format == OutputFormat::json) {
        writeJson(c, context);
    } else {
        writeCsv(c, context);
    }
}

}  // namespace koru::analyze
