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
#include "tools/analyze/plot_output.h"
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

namespace {

Record branchRecord(const LocusPoint& p, size_t branch, const FrequencyUnits& u) {
    return {{{"branch", "", static_cast<long long>(branch), FieldFormats::csvOnly},
             {"k", "", p.k},
             {"re", u.unit, u.shown(p.re)},
             {"im", u.unit, u.shown(p.im)}}};
}

// On the CSV line a crossing is also the root s = jw.
Record axisCrossingRecord(const AxisCrossingGain& c, const FrequencyUnits& u) {
    return {{{"k", "", c.k},
             {"re", u.unit, 0.0, FieldFormats::csvOnly},
             {"im", u.unit, u.shown(c.w), FieldFormats::csvOnly},
             {"w", u.unit, u.shown(c.w)}}};
}

Record breakawayRecord(const BreakawayPoint& b, const FrequencyUnits& u) {
    return {{{"k", "", b.k}, {"re", u.unit, u.shown(b.re)}, {"im", u.unit, 0.0, FieldFormats::csvOnly}}};
}

Document rootLocusDocument(const RootLocus& locus, bool negative, const FrequencyUnits& u) {
    RecordGroups branches;
    for (size_t b = 0; b < locus.branches.size(); ++b) {
        std::vector<Record>& records = branches.emplace_back();
        for (const LocusPoint& p : locus.branches[b]) records.push_back(branchRecord(p, b + 1, u));
    }
    auto asymptoteLine = [&](double angle) {
        return Record{{{"re", u.unit, u.shown(locus.asymptoteCenter)}, {"im", u.unit, 0.0}, {"angle_deg", "deg", angle}}};
    };
    std::vector<Record> asymptoteLines;
    for (double angle : locus.asymptoteAnglesDeg) asymptoteLines.push_back(asymptoteLine(angle));
    const bool asymptotes = !locus.asymptoteAnglesDeg.empty();
    Member asymptotesMember{
        "asymptotes",
        std::optional(Record{{{"center", "", asymptotes ? std::optional<double>(u.shown(locus.asymptoteCenter)) : std::nullopt},
                              {"angles_deg", "", Numbers(locus.asymptoteAnglesDeg.begin(), locus.asymptoteAnglesDeg.end())}}})};
    asymptotesMember.compact = false;
    Document doc;
    doc.members = {
        scalar("negative", negative),
        {"branches", std::move(branches), csvKind("branch"), branchRecord({}, 0, u)},
        {"axis_crossings", recordsOf(locus.axisCrossings, axisCrossingRecord, u), csvKind("axis_crossing"),
         axisCrossingRecord({}, u)},
        {"breakaway", recordsOf(locus.breakaway, breakawayRecord, u), csvKind("breakaway"), breakawayRecord({}, u)},
        csvLinesOnly("asymptote", std::move(asymptoteLines), asymptoteLine(0)),
        std::move(asymptotesMember),
    };
    if (locus.branches.empty()) doc.notes.push_back({std::nullopt, "N = 0 or D = 0, or no root: there is no locus"});
    return doc;
}

}  // namespace

void runRootLocus(CommandContext& context) {
    const NetworkFunction& fn = context.input.function;
    const RootLocus locus = computeRootLocus(fn.numerator, fn.denominator, context.options.negative);
    if (context.options.plot) {
        plotRootLocus(locus, context);
    }
    writeDocument(rootLocusDocument(locus, context.options.negative, context.units), context);
}

}  // namespace koru::analyze
