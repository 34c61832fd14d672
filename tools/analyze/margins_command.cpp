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
#include "tools/analyze/csv_table.h"
#include "tools/analyze/loop_results.h"
#include "tools/analyze/plot_output.h"

namespace koru::analyze {

namespace {

std::optional<double> finiteOrNone(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

std::optional<double> shownW(const FrequencyUnits& u, double w) {
    return std::isfinite(w) ? std::optional<double>(u.shown(w)) : std::nullopt;
}

void writeCsv(const MarginsResult& r, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    CsvTable csv(context.out, {{"kind", ""}, {"w", u.unit}, {"phase_deg", "deg"}, {"value", ""}, {"db", "dB"},
                               {"margin_db", "dB"}, {"margin_deg", "deg"}, {"distance", ""}, {"note", ""}});
    for (const UnitCircleCrossing& c : r.crossings.unitCircle) {
        csv.text("unit_circle").number(u.shown(c.w)).number(c.phaseDeg).number(1.0).number(0.0);
        csv.empty().empty().empty().empty().endRow();
    }
    for (const RealAxisCrossing& c : r.crossings.realAxis) {
        csv.text("real_axis").number(u.shown(c.w)).empty().number(finiteOrNone(c.value)).number(crossingDecibels(c.value));
        csv.empty().empty().empty().text(axisPassNote(c)).endRow();
    }
    for (const GainMargin& g : r.margins.gain) {
        csv.text("gain_margin").number(u.shown(g.w)).empty().number(g.value).number(crossingDecibels(g.value));
        csv.number(g.marginDb).empty().empty().empty().endRow();
    }
    for (const PhaseMargin& p : r.margins.phase) {
        csv.text("phase_margin").number(u.shown(p.w)).number(p.phaseDeg).number(1.0).number(0.0);
        csv.empty().number(p.marginDeg).empty().empty().endRow();
    }
    const StabilityMargin& v = r.margins.vector;
    csv.text("vector_margin").number(shownW(u, v.w)).empty().empty().empty().empty().empty();
    csv.number(v.distance).text(std::isfinite(v.w) ? "" : "least distance as w tends to infinity").endRow();
}

void writeJson(const MarginsResult& r, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    json.key("unit_circle_crossings").beginArray();
    for (const UnitCircleCrossing& c : r.crossings.unitCircle) {
        json.beginObject(true).member("w", u.shown(c.w)).member("phase_deg", c.phaseDeg);
        json.member("direction", c.direction).endObject();
    }
    json.endArray();
    json.key("real_axis_crossings").beginArray();
    for (const RealAxisCrossing& c : r.crossings.realAxis) {
        json.beginObject(true).member("w", u.shown(c.w)).member("value", finiteOrNone(c.value));
        json.member("db", crossingDecibels(c.value)).member("pass", axisPassName(c.kind));
        json.member("direction", c.direction).endObject();
    }
    json.endArray();
    json.key("gain_margins").beginArray();
    for (const GainMargin& g : r.margins.gain) {
        json.beginObject(true).member("w", u.shown(g.w)).member("value", g.value);
        json.member("margin_db", g.marginDb).endObject();
    }
    json.endArray();
    json.key("phase_margins").beginArray();
    for (const PhaseMargin& p : r.margins.phase) {
        json.beginObject(true).member("w", u.shown(p.w)).member("phase_deg", p.phaseDeg);
        json.member("margin_deg", p.marginDeg).endObject();
    }
    json.endArray();
    json.key("gain_margin");
    if (const GainMargin* g = nearestGainMargin(r.margins)) {
        json.beginObject(true).member("w", u.shown(g->w)).member("margin_db", g->marginDb).endObject();
    } else {
        json.null();
    }
    json.key("phase_margin");
    if (const PhaseMargin* p = nearestPhaseMargin(r.margins)) {
        json.beginObject(true).member("w", u.shown(p->w)).member("margin_deg", p->marginDeg).endObject();
    } else {
        json.null();
    }
    const StabilityMargin& v = r.margins.vector;
    json.key("vector_margin").beginObject(true).member("w", shownW(u, v.w)).member("distance", v.distance).endObject();
    json.member("value_at_zero", finiteOrNone(r.crossings.valueAtZero));
    json.member("value_at_infinity", finiteOrNone(r.crossings.valueAtInfinity));
    json.member("closed_loop_stable", r.margins.closedLoopStable);
    json.key("closed_loop_rhp_poles");
    if (r.margins.closedLoopRhpPoles >= 0) {
        json.value(r.margins.closedLoopRhpPoles);
    } else {
        json.null();
    }
    endJsonDocument(json, context, r.notes);
}

}  // namespace

const char* axisPassName(AxisPass pass) {
    switch (pass) {
    case AxisPass::finite: return "finite";
    case AxisPass::origin: return "origin";
    case AxisPass::infinite: return "infinite";
    }
    return "finite";
}

std::optional<double> crossingDecibels(double value) {
    const double m = std::abs(value);
    return m > 0 && std::isfinite(m) ? std::optional<double>(20 * std::log10(m)) : std::nullopt;
}

std::string axisPassNote(const RealAxisCrossing& c) {
    if (c.kind == AxisPass::infinite) {
        return std::string("an arc of infinite radius at a pole on the axis passes the real axis at ") +
               (c.value > 0 ? "+" : "-") + "infinity";
    }
    if (c.kind == AxisPass::origin) {
        return "through the origin (a zero on the axis): no decibels";
    }
    return "";
}

MarginsResult computeMargins(const NetworkFunction& fn) {
    MarginsResult r;
    r.crossings = findLoopCrossings(fn.numerator, fn.denominator);
    r.margins = classicMargins(fn.numerator, fn.denominator);
    std::vector<Note>& notes = r.notes;
    for (const RealAxisCrossing& c : r.crossings.realAxis) {
        if (c.kind != AxisPass::finite) {
            notes.push_back({c.w, axisPassNote(c)});
        }
    }
    if (!nearestGainMargin(r.margins)) {
        notes.push_back({std::nullopt, "no crossing of the negative real axis: no gain margin"});
    }
    if (!nearestPhaseMargin(r.margins)) {
        notes.push_back({std::nullopt, "no crossing of the unit circle: no phase margin"});
    }
    if (!std::isfinite(r.margins.vector.w)) {
        notes.push_back({std::nullopt, "the vector margin is the least distance as w tends to infinity (w null)"});
    }
    for (const auto& [name, value] : {std::pair{"P(0)", r.crossings.valueAtZero},
                                      std::pair{"P(infinity)", r.crossings.valueAtInfinity}}) {
        if (!std::isfinite(value)) {
            notes.push_back({std::nullopt, std::string(name) + " is infinite"});
        }
    }
    if (r.margins.closedLoopRhpPoles < 0) {
        notes.push_back({std::nullopt, "closed-loop poles on the axis: their count in the right half plane is not known"});
    }
    if (r.crossings.unitCircleEverywhere) {
        notes.push_back({std::nullopt, "|P| = 1 at every frequency: no single unit-circle crossings"});
    }
    if (r.crossings.realAxisEverywhere) {
        notes.push_back({std::nullopt, "P is real at every frequency: no single real-axis crossings"});
    }
    if (r.crossings.degenerate) {
        notes.push_back({std::nullopt, "N = 0 or D = 0: there is no curve"});
    }
    return r;
}

void runMargins(CommandContext& context) {
    const MarginsResult r = computeMargins(context.input.function);
    if (context.options.plot) {
        std::vector<double> marked;
        for (const RealAxisCrossing& c : r.crossings.realAxis) {
            if (c.kind == AxisPass::finite) {
                marked.push_back(c.value);
            }
        }
        plotNyquist(marked, context);
    }
    if (context.options.format == OutputFormat::json) {
        writeJson(r, context);
    } else {
        writeCsv(r, context);
    }
}

}  // namespace koru::analyze
