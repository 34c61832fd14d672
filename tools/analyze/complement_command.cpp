// koru-analyze complement --type low|high: the numerator Nc(s) of the
// complementary function Hc = Nc/D (|Hc(jw)|^2 + |H(jw)|^2 = 1), its zeros,
// the zeros of D(s)D(-s) - N(s)N(-s) they were chosen from, and the power
// check over the function's own frequency range, true for any scale of the
// function (analysis/complement.h, the computation dualfn runs).
//
// CSV: kind, index, value, re, im, note; kind = coefficient (index k, value
// c_k of s^k), zero (of Nc), difference_zero (of C) or power_check (value =
// the largest | |Hc|^2 + |H|^2 - 1 |). JSON: type, numerator_degree,
// numerator_ascending [..], zeros [{re, im}], difference_ascending [..],
// difference_zeros [{re, im}], power_check {error, error_w, largest_gain,
// gain_w, low_w, high_w, passed}, zero_source.
#include <algorithm>

#include "analysis/complement.h"
#include "common/data_items.h"
#include "common/number_format.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/csv_table.h"
#include "tools/analyze/loop_results.h"

namespace koru::analyze {

namespace {

const char* sourceName(ZeroSource source) {
    switch (source) {
    case ZeroSource::newton: return "newton";
    case ZeroSource::companionAfterFailure: return "companion_after_failure";
    case ZeroSource::companionForAccuracy: return "companion_for_accuracy";
    }
    return "newton";
}

void writeCsv(const ComplementResult& r, CommandContext& context) {
    const ComplementComputation& c = r.computation;
    const FrequencyUnits& u = context.units;
    CsvTable csv(context.out, {{"kind", ""}, {"index", ""}, {"value", ""}, {"re", u.unit}, {"im", u.unit}, {"note", ""}});
    std::string lead;
    for (const Note& n : r.notes) {
        lead += (lead.empty() ? "" : "; ") + n.reason;
    }
    if (!c.failed()) {
        for (int k = 0; k <= c.numerator.degree; ++k) {
            csv.text("coefficient").integer(k).number(c.numerator.c[static_cast<size_t>(k)]).empty().empty();
            csv.text(k == 0 ? lead : "").endRow();
        }
        int i = 0;
        for (const Root& z : c.selected) {
            csv.text("zero").integer(++i).empty().number(u.shown(z.re)).number(u.shown(z.im)).empty().endRow();
        }
    }
    for (int i = 1; i <= c.zeroCount && i <= c.zeros.size(); ++i) {
        const Root& z = c.zeros.entries[static_cast<size_t>(i - 1)];  // numbered from 1 in the output
        csv.text("difference_zero").integer(i).empty().number(u.shown(z.re)).number(u.shown(z.im)).empty().endRow();
    }
    csv.text("power_check").integer(0);
    if (c.failed()) {
        csv.empty().empty().empty().text(lead).endRow();
    } else {
        csv.number(c.check.error).empty().empty().text(c.check.passed() ? "" : lead).endRow();
    }
}

void writeJson(const ComplementResult& r, CommandContext& context) {
    const ComplementComputation& c = r.computation;
    const FrequencyUnits& u = context.units;
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    json.member("type", r.type == FunctionType::lowPass ? "low" : "high");
    auto roots = [&](const char* name, auto begin, auto end) {
        json.key(name).beginArray();
        for (auto it = begin; it != end; ++it) {
            json.beginObject(true).member("re", u.shown(it->re)).member("im", u.shown(it->im)).endObject();
        }
        json.endArray();
    };
    if (c.failed()) {
        json.key("numerator_degree").null();
        json.key("numerator_ascending").null();
        json.key("zeros").null();
    } else {
        json.member("numerator_degree", c.numerator.degree);
        json.key("numerator_ascending").beginArray(true);
        for (int k = 0; k <= c.numerator.degree; ++k) {
            json.value(c.numerator.c[static_cast<size_t>(k)]);
        }
        json.endArray();
        roots("zeros", c.selected.begin(), c.selected.end());
    }
    json.key("difference_ascending").beginArray(true);
    for (int k = 0; k <= c.differenceDegree; ++k) {
        json.value(c.difference[static_cast<size_t>(k)]);
    }
    json.endArray();
    const size_t listed = static_cast<size_t>(std::min(c.zeroCount, c.zeros.size()));
    roots("difference_zeros", c.zeros.entries.begin(), c.zeros.entries.begin() + static_cast<long>(listed));
    json.member("zero_source", sourceName(c.zeroSource));
    json.key("power_check");
    if (c.failed()) {
        json.null();
    } else {
        const PowerCheck& p = c.check;
        json.beginObject(true).member("error", p.error).member("error_w", u.shown(p.errorFrequency));
        json.member("largest_gain", p.largestGain).member("gain_w", u.shown(p.gainFrequency));
        json.member("low_w", u.shown(p.lowFrequency)).member("high_w", u.shown(p.highFrequency));
        json.member("passed", p.passed()).endObject();
    }
    endJsonDocument(json, context, r.notes);
}

}  // namespace

ComplementResult computeComplement(const NetworkFunction& fn, FunctionType type, const std::string& label) {
    if (const auto refused = refusedDegreeMessage(fn.numeratorDegree(), fn.denominatorDegree())) {
        throw DataFileError(label + ": " + *refused);
    }
    ComplementResult r;
    r.type = type;
    r.computation = solveComplement(complementInput(fn), r.type);
    const ComplementComputation& c = r.computation;
    if (c.failed()) {
        r.notes.push_back({std::nullopt, "the zeros of D(s)D(-s) - N(s)N(-s) could not be found: no complement"});
    } else if (c.check.noComplement()) {
        r.notes.push_back({std::nullopt, "|H(jw)| exceeds 1 (largest " + exchangeDouble(c.check.largestGain) +
                                             "): no complement with |Hc|^2 + |H|^2 = 1 exists"});
    } else if (!c.check.passed()) {
        r.notes.push_back({std::nullopt, "the power check |Hc|^2 + |H|^2 = 1 misses by " +
                                             exchangeDouble(c.check.error) + " (above 1E-6)"});
    }
    return r;
}

void runComplement(CommandContext& context) {
    if (!context.options.complementType) {
        throw UsageError("complement needs --type low or --type high");
    }
    const ComplementResult r =
        computeComplement(context.input.function,
                          *context.options.complementType == "low" ? FunctionType::lowPass : FunctionType::highPass,
                          context.input.label);
    if (context.options.format == OutputFormat::json) {
        writeJson(r, context);
    } else {
        writeCsv(r, context);
    }
}

}  // namespace koru::analyze
