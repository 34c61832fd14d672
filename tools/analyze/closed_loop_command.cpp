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
#include "tools/analyze/plot_output.h"
#include "tools/analyze/result_writers.h"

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

Record pointRecord(const ResponsePoint& t, const ResponsePoint& s, const FrequencyUnits& u) {
    return {{{"w", u.unit, u.shown(t.w)},
             {"t_magnitude", "", t.magnitude},
             {"t_db", "dB", t.db},
             {"t_phase_deg", "deg", t.phaseDeg},
             {"s_magnitude", "", s.magnitude},
             {"s_db", "dB", s.db},
             {"s_phase_deg", "deg", s.phaseDeg}},
            {std::nullopt, pointNote(t, s)}};
}

Record peakRecord(const FunctionPeak& peak, const FrequencyUnits& u) {
    return {{{"value", "", peak.value}, {"db", "", decibels(peak.value)}, {"w", "", shownW(u, peak.w)}}};
}

// The CSV line of a peak: its frequency, then its value and decibels in the
// columns of T or of S.
Member peakLine(std::string_view kind, const FunctionPeak& peak, std::string_view magnitude, std::string_view db,
                const FrequencyUnits& u) {
    return csvLinesOnly(kind, {{{{"w", u.unit, shownW(u, peak.w)}, {magnitude, "", peak.value}, {db, "dB", decibels(peak.value)}},
                                {std::nullopt, peak.w ? "" : "the peak is approached as w tends to infinity"}}});
}

Document closedLoopDocument(const ClosedLoop& c, const FrequencyUnits& u) {
    Document doc;
    std::vector<Record> points;
    for (size_t i = 0; i < c.t.points.size(); ++i) {
        points.push_back(pointRecord(c.t.points[i], c.s.points[i], u));
        if (!points.back().note.reason.empty()) doc.notes.push_back({c.t.points[i].w, points.back().note.reason});
    }
    for (const std::string& n : c.notes) doc.notes.push_back({std::nullopt, n});
    doc.members = {
        scalar("k", c.k),
        scalar("stable", c.stable),
        {"points", std::move(points), csvKind("point"), pointRecord({}, {}, u)},
        peakLine("mt", c.mt, "t_magnitude", "t_db", u),
        peakLine("ms", c.ms, "s_magnitude", "s_db", u),
        csvLinesOnly("bandwidth", {{{{"w", u.unit, shownW(u, c.bandwidth)}}, {std::nullopt, c.bandwidth ? "" : "no bandwidth"}}}),
        {"mt", std::optional(peakRecord(c.mt, u))},
        {"ms", std::optional(peakRecord(c.ms, u))},
        scalar("bandwidth", shownW(u, c.bandwidth)),
    };
    return doc;
}

}  // namespace

void runClosedLoop(CommandContext& context) {
    const NetworkFunction& fn = context.input.function;
    const double k = context.options.k.value_or(1.0);
    const ClosedLoop c = computeClosedLoop(fn.numerator, fn.denominator, k, context.frequencies);
    if (context.options.plot) {
        plotClosedLoop(c, context);
    }
    writeDocument(closedLoopDocument(c, context.units), context);
}

}  // namespace koru::analyze
