// koru-analyze criterion: the intervals of 1/K (feedback gain K, closed-loop
// characteristic polynomial D - K N) with their verdicts, as the Nyquist
// criterion gives them over the whole frequency axis, each with the number
// of closed-loop poles in the right half plane.
//
// CSV: inv_k_from, inv_k_to, stable, closed_loop_rhp_poles, marginal,
// encirclements, note (one record per interval, from +oo down to -oo; an
// unbounded end is an empty field). JSON: open_loop_rhp_poles, intervals
// [{inv_k_from, inv_k_to, stable, closed_loop_rhp_poles, marginal,
// encirclements}] with null for an unbounded end (+infinity as inv_k_from,
// -infinity as inv_k_to).
#include <cmath>

#include "analysis/nyquist_intervals.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/loop_results.h"
#include "tools/analyze/plot_output.h"
#include "tools/analyze/csv_table.h"

namespace koru::analyze {

namespace {

std::optional<double> bound(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

std::optional<double> rhp(const CriterionInterval& i) {
    return i.closedLoopRhpPoles >= 0 ? std::optional<double>(i.closedLoopRhpPoles) : std::nullopt;
}

void writeCsv(const LoopCriterion& c, CommandContext& context) {
    CsvTable csv(context.out, {{"inv_k_from", ""}, {"inv_k_to", ""}, {"stable", ""}, {"closed_loop_rhp_poles", ""},
                               {"marginal", ""}, {"encirclements", ""}, {"note", ""}});
    for (const CriterionInterval& i : c.intervals) {
        csv.number(bound(i.invKFrom)).number(bound(i.invKTo)).text(i.stable ? "true" : "false");
        csv.number(rhp(i)).text(i.marginal ? "true" : "false").integer(i.encirclements);
        csv.text(criterionIntervalNote(i)).endRow();
    }
}

void writeJson(const LoopCriterion& c, CommandContext& context) {
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    json.member("open_loop_rhp_poles", c.openLoopRhpPoles);
    json.key("intervals").beginArray();
    std::vector<Note> notes;
    for (size_t k = 0; k < c.intervals.size(); ++k) {
        const CriterionInterval& i = c.intervals[k];
        json.beginObject(true);
        json.member("inv_k_from", bound(i.invKFrom)).member("inv_k_to", bound(i.invKTo));
        json.member("stable", i.stable).member("closed_loop_rhp_poles", rhp(i));
        json.member("marginal", i.marginal).member("encirclements", i.encirclements);
        json.endObject();
        const std::string note = criterionIntervalNote(i);
        if (!note.empty()) {
            notes.push_back({std::nullopt, "interval " + std::to_string(k + 1) + ": " + note});
        }
    }
    json.endArray();
    endJsonDocument(json, context, notes);
}

}  // namespace

std::string criterionIntervalNote(const CriterionInterval& i) {
    std::string note;
    auto add = [&](const std::string& text) { note += (note.empty() ? "" : "; ") + text; };
    if (!std::isfinite(i.invKFrom)) add("from +infinity");
    if (!std::isfinite(i.invKTo)) add("down to -infinity");
    if (i.marginal) add("closed-loop poles on the axis for every 1/K inside");
    if (i.closedLoopRhpPoles < 0) add("the number of right-half-plane poles is not known");
    return note;
}

void runCriterion(CommandContext& context) {
    const NetworkFunction& fn = context.input.function;
    const LoopCriterion criterion = nyquistIntervals(fn.numerator, fn.denominator);
    if (context.options.plot) {
        std::vector<double> bounds;
        for (const auto& interval : criterion.intervals) {
            if (std::isfinite(interval.invKTo)) {
                bounds.push_back(interval.invKTo);
            }
        }
        plotNyquist(bounds, context);
    }
    if (context.options.format == OutputFormat::json) {
        writeJson(criterion, context);
    } else {
        writeCsv(criterion, context);
    }
}

}  // namespace koru::analyze
