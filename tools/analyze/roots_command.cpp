// koru-analyze roots: every zero and pole of H with its Q and wo, and their
// sensitivities to every element (or to --element NAME).
//
// CSV: one record per root and element (one record with an empty element
// for a root without sensitivities): kind, index, re, im, q, wo, element,
// s_q, s_wo, note. JSON: roots [{kind, index, re, im, q, wo, sensitivities:
// {ELEMENT: {q, wo, dp_re, dp_im}}}], notes [{w: null, reason}].
#include <complex>

#include "analysis/root_sensitivity.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/element_choice.h"
#include "tools/analyze/plot_output.h"
#include "tools/analyze/result_writers.h"

namespace koru::analyze {

namespace {

const char* kindName(RootKind kind) { return kind == RootKind::zero ? "zero" : "pole"; }

// The index of each row within its own list (1-based), as the file numbers them.
std::vector<int> listIndices(const RootSensitivities& roots) {
    std::vector<int> indices;
    int zeros = 0, poles = 0;
    for (const RootSensitivityRow& row : roots.rows) {
        indices.push_back(row.kind == RootKind::zero ? ++zeros : ++poles);
    }
    return indices;
}

std::optional<double> shownW(const FrequencyUnits& u, const std::optional<double>& w) {
    return w ? std::optional<double>(u.shown(*w)) : std::nullopt;
}

// A root's sensitivities to one element: q, wo and dp/dx in JSON, s_q and
// s_wo in CSV (its line names the element).
Record elementRecord(const RootElementSensitivity& s, const std::string& name, const std::string& rootNote) {
    const std::optional<std::complex<double>>& d = s.derivative;
    Record r{{{"element", "", name, FieldFormats::csvOnly},
              {"q", "", s.q, FieldFormats::jsonOnly},
              {"wo", "", s.wo, FieldFormats::jsonOnly},
              {"dp_re", "", d ? std::optional<double>(d->real()) : std::nullopt, FieldFormats::jsonOnly},
              {"dp_im", "", d ? std::optional<double>(d->imag()) : std::nullopt, FieldFormats::jsonOnly},
              {"s_q", "", s.q, FieldFormats::csvOnly},
              {"s_wo", "", s.wo, FieldFormats::csvOnly}},
             {std::nullopt, rootNote}};
    if (!d && rootNote.empty()) r.note.reason = "no derivative of this root by " + name;
    r.key = name;
    return r;
}

Record rootRecord(const RootSensitivityRow& row, int index, const CircuitModel* model, const FrequencyUnits& u) {
    Record r{{{"kind", "", std::string(kindName(row.kind))},
              {"index", "", static_cast<long long>(index)},
              {"re", u.unit, u.shown(row.root.re)},
              {"im", u.unit, u.shown(row.root.im)},
              {"q", "", row.q},
              {"wo", u.unit, shownW(u, row.wo)}},
             {std::nullopt, row.note}};
    r.subName = "sensitivities";
    for (const RootElementSensitivity& s : row.sensitivities) {
        r.sub.push_back(elementRecord(s, elementName(*model, s.element), row.note));
    }
    return r;
}

Document rootsDocument(const RootSensitivities& roots, const CircuitModel* model, const CommandContext& context) {
    const FrequencyUnits& u = context.units;
    Document doc;
    if (!model) doc.notes.push_back({std::nullopt, context.input.noCircuitReason});
    const std::vector<int> indices = listIndices(roots);
    std::vector<Record> records;
    for (size_t r = 0; r < roots.rows.size(); ++r) {
        const RootSensitivityRow& row = roots.rows[r];
        records.push_back(rootRecord(row, indices[r], model, u));
        if (!row.note.empty()) {
            doc.notes.push_back({std::nullopt, std::string(kindName(row.kind)) + " " + std::to_string(indices[r]) +
                                                   ": " + row.note});
        }
    }
    Record header = rootRecord({}, 0, model, u);
    header.sub.push_back(elementRecord({}, "", ""));
    doc.members = {{"roots", std::move(records), csvLines(), std::move(header)}};
    return doc;
}

}  // namespace

void runRoots(CommandContext& context) {
    const NetworkFunction& fn = context.input.function;
    const CircuitModel* model = context.input.circuit ? &*context.input.circuit : nullptr;
    const std::vector<int> elements = model ? chosenElements(context.options, *model) : std::vector<int>{};
    const RootSensitivities roots = computeRootSensitivities(model, fn.zeros, fn.poles, elements);
    if (context.options.plot) {
        plotRoots(context);
    }
    writeDocument(rootsDocument(roots, model, context), context);
}

}  // namespace koru::analyze
