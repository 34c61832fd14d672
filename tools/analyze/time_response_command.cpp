// koru-analyze step and impulse: y(t) over 0 ... --to T at --points N
// (default: 1001 points until settled, see analysis/time_response.h), exact from the
// poles and residues (analysis/time_response.h). Times are in the reciprocal
// of the file's angular unit ("1/wo" for a normalized file, seconds for one
// in rad/s or with --hz), as the group delay is.
//
// CSV: kind, t, y, note. One record kind = point per sample; step adds the
// step information: final (y), rise_time (t), peak (t = peak time, y),
// overshoot_pct (y), settling_time (t), undershoot_pct (y); a value that
// does not exist is empty and the note says why. JSON: time_unit,
// points [{t, y}], impulse (the weight of delta(t) at t = 0), settles, and
// for step info {final, rise_time, peak, peak_time, overshoot_pct,
// settling_time, undershoot_pct, settle_pct}.
#include "tools/analyze/time_response_command.h"

#include <cmath>

#include "tools/analyze/csv_table.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

std::optional<double> shownTime(const FrequencyUnits& u, const std::optional<double>& t) {
    return t ? std::optional<double>(u.shownDelay(*t)) : std::nullopt;
}

void writeCsv(const TimeResponse& r, bool step, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    CsvTable csv(context.out, {{"kind", ""}, {"t", u.delayUnit}, {"y", ""}, {"note", ""}});
    for (size_t i = 0; i < r.points.size(); ++i) {
        csv.text("point").number(u.shownDelay(r.points[i].t)).number(r.points[i].y);
        std::string note;
        if (i == 0) {
            for (const std::string& n : r.notes) note += (note.empty() ? "" : "; ") + n;
        }
        csv.text(note).endRow();
    }
    if (!step) return;
    const StepInfo& s = r.info;
    const std::string missing = r.settles ? "" : "the step does not settle";
    auto row = [&](const char* kind, const std::optional<double>& t, const std::optional<double>& y, bool hasT,
                   bool hasY) {
        csv.text(kind);
        if (hasT) csv.number(shownTime(u, t)); else csv.empty();
        if (hasY) csv.number(y); else csv.empty();
        csv.text((hasT && !t) || (hasY && !y) ? (missing.empty() ? "see the notes" : missing) : "").endRow();
    };
    row("final", std::nullopt, s.final, false, true);
    row("rise_time", s.riseTime, std::nullopt, true, false);
    row("peak", s.peakTime, s.peak, true, true);
    row("overshoot_pct", std::nullopt, s.overshootPct, false, true);
    row("settling_time", s.settlingTime, std::nullopt, true, false);
    row("undershoot_pct", std::nullopt, s.undershootPct, false, true);
}

void writeJson(const TimeResponse& r, bool step, double settlePct, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    json.member("time_unit", u.delayUnit);
    json.key("points").beginArray();
    for (const TimePoint& p : r.points) {
        json.beginObject(true).member("t", u.shownDelay(p.t)).member("y", p.y).endObject();
    }
    json.endArray();
    json.member("impulse", r.impulse);
    json.member("settles", r.settles);
    if (step) {
        const StepInfo& s = r.info;
        json.key("info").beginObject();
        json.member("final", s.final);
        json.member("rise_time", shownTime(u, s.riseTime));
        json.member("peak", s.peak);
        json.member("peak_time", shownTime(u, s.peakTime));
        json.member("overshoot_pct", s.overshootPct);
        json.member("settling_time", shownTime(u, s.settlingTime));
        json.member("undershoot_pct", s.undershootPct);
        json.member("settle_pct", settlePct);
        json.endObject();
    }
    std::vector<Note> notes;
    for (const std::string& n : r.notes) notes.push_back({std::nullopt, n});
    endJsonDocument(json, context, notes);
}

}  // namespace

void runTimeResponse(TimeResponseKind kind, CommandContext& context) {
    const AnalyzeOptions& o = context.options;
    TimeResponseOptions options;
    if (o.to) {
        if (!(*o.to > 0) || !std::isfinite(*o.to)) {
            throw UsageError("--to needs a time above 0");
        }
        options.to = *o.to / context.units.shownDelay(1.0);
    }
    if (o.points) {
        if (*o.points < 2 || *o.points > kMaximumPoints) {
            throw UsageError("--points needs 2 ... " + std::to_string(kMaximumPoints) + " times");
        }
        options.points = *o.points;
    }
    if (o.settlePct) {
        options.settlePct = *o.settlePct;  // step alone takes it (command_table.cpp)
    }
    const TimeResponse r = computeTimeResponse(kind, context.input.function, options);
    const bool step = kind == TimeResponseKind::step;
    if (o.plot) {
        plotTimeResponse(r, step, options.settlePct, context);
    }
    if (o.format == OutputFormat::json) {
        writeJson(r, step, options.settlePct, context);
    } else {
        writeCsv(r, step, context);
    }
}

}  // namespace koru::analyze
