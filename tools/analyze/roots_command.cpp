// koru-analyze roots: every zero and pole of H with its Q and wo, and their
// sensitivities to every element (or to --element NAME).
//
// CSV: one record per root and element (one record with an empty element
// for a root without sensitivities): kind, index, re, im, q, wo, element,
// s_q, s_wo, note. JSON: roots [{kind, index, re, im, q, wo, sensitivities:
// {ELEMENT: {q, wo, dp_re, dp_im}}}], notes [{w: null, reason}].
#include "analysis/root_sensitivity.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"
#include "tools/analyze/csv_table.h"
#include "tools/analyze/element_choice.h"
#include "tools/analyze/plot_output.h"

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

void writeCsv(const RootSensitivities& roots, const CircuitModel* model, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    CsvTable csv(context.out, {{"kind", ""}, {"index", ""}, {"re", u.unit}, {"im", u.unit}, {"q", ""},
                               {"wo", u.unit}, {"element", ""}, {"s_q", ""}, {"s_wo", ""}, {"note", ""}});
    const std::vector<int> indices = listIndices(roots);
    for (size_t r = 0; r < roots.rows.size(); ++r) {
        const RootSensitivityRow& row = roots.rows[r];
        auto lead = [&] {
            csv.text(kindName(row.kind)).integer(indices[r]).number(u.shown(row.root.re));
            csv.number(u.shown(row.root.im)).number(row.q);
            csv.number(row.wo ? std::optional<double>(u.shown(*row.wo)) : std::nullopt);
        };
        if (row.sensitivities.empty()) {
            lead();
            csv.empty().empty().empty().text(row.note).endRow();
        }
        for (const RootElementSensitivity& s : row.sensitivities) {
            lead();
            csv.text(elementName(*model, s.element)).number(s.q).number(s.wo);
            std::string note = row.note;
            if (!s.derivative && row.note.empty()) {
                note = "no derivative of this root by " + elementName(*model, s.element);
            }
            csv.text(note).endRow();
        }
    }
}

void writeJson(const RootSensitivities& roots, const CircuitModel* model, CommandContext& context) {
    const FrequencyUnits& u = context.units;
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    std::vector<Note> notes;
    if (!model) {
        notes.push_back({std::nullopt, context.input.noCircuitReason});
    }
    const std::vector<int> indices = listIndices(roots);
    json.key("roots").beginArray();
    for (size_t r = 0; r < roots.rows.size(); ++r) {
        const RootSensitivityRow& row = roots.rows[r];
        json.beginObject(true);
        json.member("kind", kindName(row.kind));
        json.member("index", indices[r]);
        json.member("re", u.shown(row.root.re));
        json.member("im", u.shown(row.root.im));
        json.member("q", row.q);
        json.member("wo", row.wo ? std::optional<double>(u.shown(*row.wo)) : std::nullopt);
        json.key("sensitivities").beginObject();
        for (const RootElementSensitivity& s : row.sensitivities) {
            json.key(elementName(*model, s.element)).beginObject();
            json.member("q", s.q);
            json.member("wo", s.wo);
            json.member("dp_re", s.derivative ? std::optional<double>(s.derivative->real()) : std::nullopt);
            json.member("dp_im", s.derivative ? std::optional<double>(s.derivative->imag()) : std::nullopt);
            json.endObject();
        }
        json.endObject();
        json.endObject();
        if (!row.note.empty()) {
            notes.push_back({std::nullopt, std::string(kindName(row.kind)) + " " +
                                               std::to_string(indices[r]) + ": " + row.note});
        }
    }
    json.endArray();
    endJsonDocument(json, context, notes);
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
    if (context.options.format == OutputFormat::json) {
        writeJson(roots, model, context);
    } else {
        writeCsv(roots, model, context);
    }
}

}  // namespace koru::analyze
