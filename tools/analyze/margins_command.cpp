// koru-analyze margins: every crossing of the unit circle and of the real
// axis by the Nyquist curve P(jw), 0 < w < oo (found as polynomial roots,
// not on a grid), the classic gain and phase margins of the loop closed with
// K = -1 (negative unity feedback) and the stability (vector) margin.
//
// The sweep options do not apply: the crossings are those of the whole axis.
//
// CSV: one record per item, kind = unit_circle, real_axis, gain_margin,
// phase_margin or vector_margin: kind, w, phase_deg, value, db, margin_db,
// margin_deg, distance, note. JSON: unit_circle_crossings [{w, phase_deg,
// direction}], real_axis_crossings [{w, value, db, pass, direction}],
// gain_margins [{w, value, margin_db}], phase_margins [{w, phase_deg,
// margin_deg}], gain_margin, phase_margin (the ones nearest to 0, or null),
// vector_margin {w, distance}, value_at_zero, value_at_infinity,
// closed_loop_stable, closed_loop_rhp_poles.
#include <cmath>

#include "analysis/loop_crossings.h"
#include "analysis/loop_margins.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/loop_results.h"
#include "tools/analyze/plot_output.h"
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

namespace {

// An infinity or a NaN becomes an absent value: the field stays in its record but holds nothing.
std::optional<double> finiteOrNone(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

// For a frequency that may lie at infinity, as that of the vector margin can; a finite one is
// converted to the shown unit.
std::optional<double> shownW(const FrequencyUnits& u, double w) {
    return std::isfinite(w) ? std::optional<double>(u.shown(w)) : std::nullopt;
}

// On the unit circle |P| = 1, so value and db are the constants 1 and 20 log10 1 = 0. They go to
// the CSV alone, where they fill columns that the other kinds share, while the direction goes to
// the JSON alone.
Record unitCircleRecord(const UnitCircleCrossing& c, const FrequencyUnits& u) {
    return {{{"w", u.unit, u.shown(c.w)},
             {"phase_deg", "deg", c.phaseDeg},
             {"value", "", 1.0, FieldFormats::csvOnly},
             {"db", "dB", 0.0, FieldFormats::csvOnly},
             {"direction", "", static_cast<long long>(c.direction), FieldFormats::jsonOnly}},
            {}};
}

// Value and decibels can be absent separately: a value of 0 is kept but has no decibels, an
// infinite one loses both. The note then gives the reason, from the same text that
// computeMargins() puts into its notes.
Record realAxisRecord(const RealAxisCrossing& c, const FrequencyUnits& u) {
    return {{{"w", u.unit, u.shown(c.w)},
             {"value", "", finiteOrNone(c.value)},
             {"db", "dB", crossingDecibels(c.value)},
             {"pass", "", std::string(axisPassName(c.kind)), FieldFormats::jsonOnly},
             {"direction", "", static_cast<long long>(c.direction), FieldFormats::jsonOnly}},
            {std::nullopt, axisPassNote(c)}};
}

// db is the level of P at the crossing, taken from the magnitude: a value of -0.5 gives -6.02 dB.
// margin_db is passed on as classicMargins() computed it.
Record gainMarginRecord(const GainMargin& g, const FrequencyUnits& u) {
    return {{{"w", u.unit, u.shown(g.w)},
             {"value", "", g.value},
             {"db", "dB", crossingDecibels(g.value), FieldFormats::csvOnly},
             {"margin_db", "dB", g.marginDb}},
            {}};
}

// A phase margin is read where the curve meets the unit circle, hence the same constant value and
// db as in unitCircleRecord().
Record phaseMarginRecord(const PhaseMargin& p, const FrequencyUnits& u) {
    return {{{"w", u.unit, u.shown(p.w)},
             {"phase_deg", "deg", p.phaseDeg},
             {"value", "", 1.0, FieldFormats::csvOnly},
             {"db", "dB", 0.0, FieldFormats::csvOnly},
             {"margin_deg", "deg", p.marginDeg}},
            {}};
}

// The margin nearest to 0 of its kind: only its frequency and margin.
std::optional<Record> nearest(const std::optional<Record>& full, std::string_view margin) {
    if (!full) return std::nullopt;
    Record r;
    // Fields are picked by name, so renaming margin_db or margin_deg in the record functions
    // without changing the argument here would drop the margin silently. The new record takes over
    // no note.
    for (const Field& f : full->fields)
        if (f.name == "w" || f.name == margin) r.fields.push_back(f);
    return r;
}

Document marginsDocument(const MarginsResult& r, const FrequencyUnits& u) {
    const StabilityMargin& v = r.margins.vector;
    // Either pointer may be null when there is no margin of its kind. The tests on g and p below
    // must stay ahead of the dereference; nearest() then passes the absence on.
    const GainMargin* g = nearestGainMargin(r.margins);
    const PhaseMargin* p = nearestPhaseMargin(r.margins);
    Document doc;
    // Each list comes with a record made from an empty item, so the field names and units are at
    // hand even when the list has no entries. A negative pole count means unknown and is written
    // as no value, unlike 0, which is a real result.
    doc.members = {
        {"unit_circle_crossings", recordsOf(r.crossings.unitCircle, unitCircleRecord, u), csvKind("unit_circle"),
         unitCircleRecord({}, u)},
        {"real_axis_crossings", recordsOf(r.crossings.realAxis, realAxisRecord, u), csvKind("real_axis"),
         realAxisRecord({}, u)},
        {"gain_margins", recordsOf(r.margins.gain, gainMarginRecord, u), csvKind("gain_margin"), gainMarginRecord({}, u)},
        {"phase_margins", recordsOf(r.margins.phase, phaseMarginRecord, u), csvKind("phase_margin"),
         phaseMarginRecord({}, u)},
        {"gain_margin", nearest(g ? std::optional(gainMarginRecord(*g, u)) : std::nullopt, "margin_db")},
        {"phase_margin", nearest(p ? std::optional(phaseMarginRecord(*p, u)) : std::nullopt, "margin_deg")},
        {"vector_margin",
         std::optional(Record{{{"w", u.unit, shownW(u, v.w)}, {"distance", "", v.distance}},
                              {std::nullopt, std::isfinite(v.w) ? "" : "least distance as w tends to infinity"}}),
         csvKind("vector_margin")},
        scalar("value_at_zero", finiteOrNone(r.crossings.valueAtZero)),
        scalar("value_at_infinity", finiteOrNone(r.crossings.valueAtInfinity)),
        scalar("closed_loop_stable", r.margins.closedLoopStable),
        scalar("closed_loop_rhp_poles", r.margins.closedLoopRhpPoles >= 0
                                            ? FieldValue(static_cast<long long>(r.margins.closedLoopRhpPoles))
                                            : FieldValue(std::monostate{})),
    };
    doc.notes = r.notes;
    return doc;
}

}  // namespace

const char* axisPassName(AxisPass pass) {
    // Without a default label a compiler can warn when an enumerator is added and not named here.
    // The return after the switch serves a value outside the listed ones.
    switch (pass) {
    case AxisPass::finite: return "finite";
    case AxisPass::origin: return "origin";
    case AxisPass::infinite: return "infinite";
    }
    return "finite";
}

std::optional<double> crossingDecibels(double value) {
    // The sign is dropped, so -2 gives 6.02 dB just as 2 does. Zero and NaN fail the first
    // comparison and an infinity the second, which keeps log10() to finite positive arguments.
    const double m = std::abs(value);
    return m > 0 && std::isfinite(m) ? std::optional<double>(20 * std::log10(m)) : std::nullopt;
}

std::string axisPassNote(const RealAxisCrossing& c) {
    if (c.kind == AxisPass::infinite) {
        // The sign of the infinite value tells on which side the arc passes, so it has to survive
        // up to this point.
        return std::string("an arc of infinite radius at a pole on the axis passes the real axis at ") +
               (c.value > 0 ? "+" : "-") + "infinity";
    }
    if (c.kind == AxisPass::origin) {
        return "through the origin (a zero on the axis): no decibels";
    }
    return "";
}

// Gets the crossings and the margins from N and D in two separate calls, then goes through the
// results and adds a note for each item that is missing or has no finite value. The tests are
// independent rather than a chain, because several can hold at once: the constant P = 1 has
// magnitude 1 and is real at every frequency.
MarginsResult computeMargins(const NetworkFunction& fn) {
    MarginsResult r;
    r.crossings = findLoopCrossings(fn.numerator, fn.denominator);
    r.margins = classicMargins(fn.numerator, fn.denominator);
    std::vector<Note>& notes = r.notes;
    for (const RealAxisCrossing& c : r.crossings.realAxis) {
        if (c.kind != AxisPass::finite) {
            // This note carries the frequency of its crossing; those added further down concern
            // the function as a whole and carry none.
            notes.push_back({c.w, axisPassNote(c)});
        }
    }
    if (!nearestGainMargin(r.margins)) {
        notes.push_back({std::nullopt, "no crossing of the negative real axis: no gain margin"});
    }
    if (!nearestPhaseMargin(r.margins)) {
        notes.push_back({std::nullopt, "no crossing of the unit circle: no phase margin"});
    }
    // The distance itself is still valid here; it is approached in the limit and not reached at a
    // frequency that could be given.
    if (!std::isfinite(r.margins.vector.w)) {
        notes.push_back({std::nullopt, "the vector margin is the least distance as w tends to infinity (w null)"});
    }
    // For instance, 1/s is infinite at s = 0, and a numerator of higher degree than the
    // denominator makes P infinite at the other end.
    for (const auto& [name, value] : {std::pair{"P(0)", r.crossings.valueAtZero},
                                      std::pair{"P(infinity)", r.crossings.valueAtInfinity}}) {
        if (!std::isfinite(value)) {
            notes.push_back({std::nullopt, std::string(name) + " is infinite"});
        }
    }
    if (r.margins.closedLoopRhpPoles < 0) {
        notes.push_back({std::nullopt, "closed-loop poles on the axis: their count in the right half plane is not known"});
    }
    // An all-pass such as (1 - s)/(1 + s) stays on the circle, so there are no separate points to
    // list.
    if (r.crossings.unitCircleEverywhere) {
        notes.push_back({std::nullopt, "|P| = 1 at every frequency: no single unit-circle crossings"});
    }
    // An example is 1/s^2, which is -1/w^2 on the axis and never leaves the real line.
    if (r.crossings.realAxisEverywhere) {
        notes.push_back({std::nullopt, "P is real at every frequency: no single real-axis crossings"});
    }
    if (r.crossings.degenerate) {
        notes.push_back({std::nullopt, "N = 0 or D = 0: there is no curve"});
    }
    return r;
}

// One computation feeds both the plot and the document, so the points marked are among the
// crossings listed.
void runMargins(CommandContext& context) {
    const MarginsResult r = computeMargins(context.input.function);
    if (context.options.plot) {
        std::vector<double> marked;
        for (const RealAxisCrossing& c : r.crossings.realAxis) {
            // An infinite crossing has no point to mark, and passes through the origin are left
            // out as well.
            if (c.kind == AxisPass::finite) {
                // This is a value of P and not a frequency, so it needs no unit conversion.
                marked.push_back(c.value);
            }
        }
        plotNyquist(marked, context);
    }
    // Frequencies are converted to the shown unit while the document is built; the result itself
    // keeps those of the analysis.
    writeDocument(marginsDocument(r, context.units), context);
}

}  // namespace koru::analyze
