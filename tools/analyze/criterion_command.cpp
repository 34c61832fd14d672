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
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

namespace {

std::optional<double> bound(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

std::optional<double> rhp(const CriterionInterval& i) {
    return i.closedLoopRhpPoles >= 0 ? std::optional<double>(i.closedLoopRhpPoles) : std::nullopt;
}

Record intervalRecord(const CriterionInterval& i) {
    return {{{"inv_k_from", "", bound(i.invKFrom)},
             {"inv_k_to", "", bound(i.invKTo)},
             {"stable", "", i.stable},
             {"closed_loop_rhp_poles", "", rhp(i)},
             {"marginal", "", i.marginal},
             {"encirclements", "", static_cast<long long>(i.encirclements)}},
            {std::nullopt, criterionIntervalNote(i)}};
}

Document criterionDocument(const LoopCriterion& c) {
    Document doc;
    doc.members = {scalar("open_loop_rhp_poles", static_cast<long long>(c.openLoopRhpPoles)),
                   {"intervals", recordsOf(c.intervals, intervalRecord), csvLines(), intervalRecord({})}};
    for (size_t k = 0; k < c.intervals.size(); ++k) {
        const std::string note = criterionIntervalNote(c.intervals[k]);
        if (!note.empty()) {
            doc.notes.push_back({std::nullopt, "interval " + std::to_string(k + 1) + ": " + note});
        }
    }
    return doc;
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
    writeDocument(criterionDocument(criterion), context);
}

}  // namespace koru::analyze
