#include "tools/analyze/result_writers.h"

#include "tools/analyze/csv_table.h"
#include "tools/analyze/json_writer.h"

namespace koru::analyze {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

void writeCsvRecords(const std::vector<Record>& records, const Record& header, std::string& out) {
    std::vector<CsvColumn> columns;
    for (const Field& f : header.fields) columns.push_back({std::string(f.name), f.unit});
    columns.push_back({"note", ""});
    CsvTable csv(out, columns);
    for (const Record& r : records) {
        for (const Field& f : r.fields)
            std::visit(Overloaded{[&](const std::optional<double>& v) { csv.number(v); },
                                  [&](long long v) { csv.integer(v); },
                                  [&](bool v) { csv.text(v ? "true" : "false"); },
                                  [&](const std::string& v) { csv.text(v); }},
                       f.value);
        csv.text(r.note.reason).endRow();
    }
}

void writeJsonRecords(std::string_view member, const std::vector<Record>& records, CommandContext& context) {
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    std::vector<Note> notes;
    json.key(member).beginArray();
    for (const Record& r : records) {
        json.beginObject(true);
        for (const Field& f : r.fields) {
            json.key(f.name);
            std::visit(Overloaded{[&](const std::optional<double>& v) { json.value(v); },
                                  [&](long long v) { json.integer(v); }, [&](bool v) { json.boolean(v); },
                                  [&](const std::string& v) { json.value(std::string_view(v)); }},
                       f.value);
        }
        json.endObject();
        if (!r.note.reason.empty()) notes.push_back(r.note);
    }
    json.endArray();
    endJsonDocument(json, context, notes);
}

}  // namespace koru::analyze
