// koru-analyze rlocus: the root locus of 1 + K P(s) = 0, that is the roots
// of D(s) + K N(s), for K > 0, or K < 0 with --negative
// (analysis/root_locus.h). The gains where a branch crosses the imaginary
// axis are the boundaries of the criterion command at 1/K' = -1/K (the
// criterion's closed loop is D - K' N).
//
// CSV: kind, branch, k, re, im, w, angle_deg, note; kind = branch (one
// record per branch and gain), axis_crossing (k, w), breakaway (k, re),
// asymptote (re = the centre, angle_deg). JSON: negative, branches
// [[{k, re, im}]], axis_crossings [{k, w}], breakaway [{k, re}],
// asymptotes {center, angles_deg} (center null without asymptotes).
#include "analysis/root_locus.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/csv_table.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

void writeCsv(const RootLocus& locus, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    CsvTable csv(context.out, {{"kind", ""}, {"branch", ""}, {"k", ""}, {"re", u.unit}, {"im", u.unit},
                               {"w", u.unit}, {"angle_deg", "deg"}, {"note", ""}});
    for (size_t b = 0; b < locus.branches.size(); ++b) {
        for (const LocusPoint& p : locus.branches[b]) {
            csv.text("branch").integer(static_cast<long long>(b + 1)).number(p.k).number(u.shown(p.re));
            csv.number(u.shown(p.im)).empty().empty().empty().endRow();
        }
    }
    for (const AxisCrossingGain& c : locus.axisCrossings) {
        csv.text("axis_crossing").empty().number(c.k).number(0.0).number(u.shown(c.w)).number(u.shown(c.w));
        csv.empty().empty().endRow();
    }
    for (const BreakawayPoint& b : locus.breakaway) {
        csv.text("breakaway").empty().number(b.k).number(u.shown(b.re)).number(0.0).empty().empty().empty().endRow();
    }
    for (double angle : locus.asymptoteAnglesDeg) {
        csv.text("asymptote").empty().empty().number(u.shown(locus.asymptoteCenter)).number(0.0).empty();
        csv.number(angle).empty().endRow();
    }
}

void writeJson(const RootLocus& locus, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    json.member("negative", context.options.negative);
    json.key("branches").beginArray();
    for (const auto& branch : locus.branches) {
        json.beginArray();
        for (const LocusPoint& p : branch) {
            json.beginObject(true).member("k", p.k).member("re", u.shown(p.re)).member("im", u.shown(p.im)).endObject();
        }
        json.endArray();
    }
    json.endArray();
    json.key("axis_crossings").beginArray();
    for (const AxisCrossingGain& c : locus.axisCrossings) {
        json.beginObject(true).member("k", c.k).member("w", u.shown(c.w)).endObject();
    }
    json.endArray();
    json.key("breakaway").beginArray();
    for (const BreakawayPoint& b : locus.breakaway) {
        json.beginObject(true).member("k", b.k).member("re", u.shown(b.re)).endObject();
    }
    json.endArray();
    json.key("asymptotes").beginObject();
    json.key("center");
    if (locus.asymptoteAnglesDeg.empty()) {
        json.null();
    } else {
        json.value(u.shown(locus.asymptoteCenter));
    }
    json.key("angles_deg").beginArray(true);
    for (double angle : locus.asymptoteAnglesDeg) json.value(angle);
    json.endArray();
    json.endObject();
    std::vector<Note> notes;
    if (locus.branches.empty()) {
        notes.push_back({std::nullopt, "N = 0 or D = 0, or no root: there is no locus"});
    }
    endJsonDocument(json, context, notes);
}

}  // namespace

void runRootLocus(CommandContext& context) {
    const NetworkFunction& fn = context.input.function;
    const RootLocus locus = computeRootLocus(fn.numerator, fn.denominator, context.options.negative);
    if (context.options.plot) {
        plotRootLocus(locus, context);
    }
    if (context.options.format == OutputFormat::json) {
        writeJson(locus, context);
    } else {
        writeCsv(locus, context);
    }
}

}  // namespace koru::analyze
