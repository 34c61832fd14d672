// koru-analyze step and impulse: y(t) over 0 ... --to T at --points N
// (default: 1001 points until settled, see analysis/time_response.h), exact from the
// poles and residues (analysis/time_response.h): of N/D for a data folder
// or a typed function, of the circuit itself for a netlist
// (analysis/circuit_time_function.h). Times are in the reciprocal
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

#include "tools/analyze/result_writers.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

std::optional<double> shownTime(const FrequencyUnits& u, const std::optional<double>& t) {
    return t ? std::optional<double>(u.shownDelay(*t)) : std::nullopt;
}

Record pointRecord(const TimePoint& p, const FrequencyUnits& u, std::string note = {}) {
    return {{{"t", u.delayUnit, u.shownDelay(p.t)}, {"y", "", p.y}}, {std::nullopt, std::move(note)}};
}

// A CSV line of the step information: its time, its value or both; the note
// says why one of them does not exist.
Member stepLine(std::string_view kind, const std::optional<std::optional<double>>& t,
                const std::optional<std::optional<double>>& y, const TimeResponse& r, const FrequencyUnits& u) {
    Record line;
    if (t) line.fields.push_back({"t", u.delayUnit, shownTime(u, *t)});
    if (y) line.fields.push_back({"y", "", *y});
    if ((t && !*t) || (y && !*y)) line.note.reason = r.settles ? "see the notes" : "the step does not settle";
    return csvLinesOnly(kind, {line});
}

Document timeResponseDocument(const TimeResponse& r, bool step, double settlePct, const FrequencyUnits& u) {
    std::string lead;
    for (const std::string& n : r.notes) lead += (lead.empty() ? "" : "; ") + n;
    std::vector<Record> points;
    points.reserve(r.points.size());
    for (const TimePoint& p : r.points) points.push_back(pointRecord(p, u, points.empty() ? lead : ""));
    Document doc;
    doc.members = {scalar("time_unit", u.delayUnit), {"points", std::move(points), csvKind("point"), pointRecord({}, u)}};
    const StepInfo& s = r.info;
    constexpr std::nullopt_t none = std::nullopt;
    if (step) {
        doc.members.push_back(stepLine("final", none, s.final, r, u));
        doc.members.push_back(stepLine("rise_time", s.riseTime, none, r, u));
        doc.members.push_back(stepLine("peak", s.peakTime, s.peak, r, u));
        doc.members.push_back(stepLine("overshoot_pct", none, s.overshootPct, r, u));
        doc.members.push_back(stepLine("settling_time", s.settlingTime, none, r, u));
        doc.members.push_back(stepLine("undershoot_pct", none, s.undershootPct, r, u));
    }
    doc.members.push_back(scalar("impulse", r.impulse));
    doc.members.push_back(scalar("settles", r.settles));
    if (step) {
        Member info{"info", std::optional(Record{{{"final", "", s.final},
                                                  {"rise_time", "", shownTime(u, s.riseTime)},
                                                  {"peak", "", s.peak},
                                                  {"peak_time", "", shownTime(u, s.peakTime)},
                                                  {"overshoot_pct", "", s.overshootPct},
                                                  {"settling_time", "", shownTime(u, s.settlingTime)},
                                                  {"undershoot_pct", "", s.undershootPct},
                                                  {"settle_pct", "", settlePct}}})};
        info.compact = false;
        doc.members.push_back(std::move(info));
    }
    for (const std::string& n : r.notes) doc.notes.push_back({std::nullopt, n});
    return doc;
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
    // A netlist's circuit answers from its own poles and residues, which
    // hold where its N/D would not; a data folder or a typed function from
    // N/D.
    const TimeResponse r = context.input.circuit ? computeTimeResponse(kind, *context.input.circuit, options)
                                                 : computeTimeResponse(kind, context.input.function, options);
    const bool step = kind == TimeResponseKind::step;
    if (o.plot) {
        plotTimeResponse(r, step, options.settlePct, context);
    }
    writeDocument(timeResponseDocument(r, step, options.settlePct, context.units), context);
}

}  // namespace koru::analyze
