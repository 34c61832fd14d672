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
#include "tools/analyze/loop_results.h"
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

namespace {

// The spelling used for zero_source in the JSON output. A value outside the three cases leaves the
// switch and is reported as newton.
const char* sourceName(ZeroSource source) {
    switch (source) {
    case ZeroSource::newton: return "newton";
    case ZeroSource::companionAfterFailure: return "companion_after_failure";
    case ZeroSource::companionForAccuracy: return "companion_for_accuracy";
    }
    return "newton";
}

Record rootRecord(const Root& z, int index, const FrequencyUnits& u) {
    return {{{"index", "", static_cast<long long>(index), FieldFormats::csvOnly},
             {"re", u.unit, u.shown(z.re)},
             {"im", u.unit, u.shown(z.im)}}};
}

Record coefficientLine(int k, std::optional<double> value, std::string note = {}) {
    return {{{"index", "", static_cast<long long>(k)}, {"value", "", value}}, {std::nullopt, std::move(note)}};
}

template <class It>
std::vector<Record> rootRecords(It begin, It end, const FrequencyUnits& u) {
    std::vector<Record> records;
    int i = 0;
    for (It it = begin; it != end; ++it) records.push_back(rootRecord(*it, ++i, u));
    return records;
}

Numbers ascending(const double* c, int degree) { return Numbers(c, c + degree + 1); }

// JSON: the coefficients as lists and the power check as one object; CSV:
// one line per coefficient and root, and the power check's error.
Document complementDocument(const ComplementResult& r, const FrequencyUnits& u) {
    const ComplementComputation& c = r.computation;
    std::string lead;
    for (const Note& n : r.notes) lead += (lead.empty() ? "" : "; ") + n.reason;
    std::vector<Record> coefficients;
    if (!c.failed()) {
        for (int k = 0; k <= c.numerator.degree; ++k) {
            coefficients.push_back(coefficientLine(k, c.numerator.c[static_cast<size_t>(k)], k == 0 ? lead : ""));
        }
    }
    const Record zeroHeader = rootRecord({}, 0, u);
    const size_t listed = static_cast<size_t>(std::max(0, std::min(c.zeroCount, c.zeros.size())));
    std::optional<Record> check;
    if (!c.failed()) {
        const PowerCheck& p = c.check;
        check = Record{{{"error", "", p.error},
                        {"error_w", "", u.shown(p.errorFrequency)},
                        {"largest_gain", "", p.largestGain},
                        {"gain_w", "", u.shown(p.gainFrequency)},
                        {"low_w", "", u.shown(p.lowFrequency)},
                        {"high_w", "", u.shown(p.highFrequency)},
                        {"passed", "", p.passed()}}};
    }
    Document doc;
    doc.members = {
        scalar("type", std::string(r.type == FunctionType::lowPass ? "low" : "high")),
        scalar("numerator_degree",
               c.failed() ? FieldValue(std::monostate{}) : FieldValue(static_cast<long long>(c.numerator.degree))),
        scalar("numerator_ascending",
               c.failed() ? FieldValue(std::monostate{}) : FieldValue(ascending(c.numerator.c.data(), c.numerator.degree))),
        csvLinesOnly("coefficient", std::move(coefficients), coefficientLine(0, std::nullopt)),
        c.failed() ? Member{"zeros", NullArray{}, csvKind("zero"), zeroHeader}
                   : Member{"zeros", rootRecords(c.selected.begin(), c.selected.end(), u), csvKind("zero"), zeroHeader},
        scalar("difference_ascending", ascending(c.difference.data(), c.differenceDegree)),
        {"difference_zeros", rootRecords(c.zeros.entries.begin(), c.zeros.entries.begin() + static_cast<long>(listed), u),
         csvKind("difference_zero"), zeroHeader},
        scalar("zero_source", std::string(sourceName(c.zeroSource))),
        {"power_check", check},
        csvLinesOnly("power_check",
                     {coefficientLine(0, c.failed() ? std::nullopt : std::optional<double>(c.check.error),
                                      c.failed() || !c.check.passed() ? lead : "")}),
    };
    doc.notes = r.notes;
    return doc;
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
    writeDocument(complementDocument(r, context.units), context);
}

}  // namespace koru::analyze
