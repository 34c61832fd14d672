#include "tools/analyze/result_writers.h"

#include <algorithm>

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

bool inCsv(const Field& f) { return f.formats != FieldFormats::jsonOnly; }
bool inJson(const Field& f) { return f.formats != FieldFormats::csvOnly; }

void writeCsvValue(const FieldValue& value, CsvTable& csv) {
    std::visit(Overloaded{[&](const std::optional<double>& v) { csv.number(v); },
                          [&](long long v) { csv.integer(v); },
                          [&](bool v) { csv.text(v ? "true" : "false"); },
                          [&](const std::string& v) { csv.text(v); }, [&](std::monostate) { csv.empty(); }},
               value);
}

void writeJsonValue(const FieldValue& value, JsonWriter& json) {
    std::visit(Overloaded{[&](const std::optional<double>& v) { json.value(v); },
                          [&](long long v) { json.integer(v); }, [&](bool v) { json.boolean(v); },
                          [&](const std::string& v) { json.value(std::string_view(v)); },
                          [&](std::monostate) { json.null(); }},
               value);
}

void writeJsonObject(const Record& r, JsonWriter& json) {
    json.beginObject(true);
    for (const Field& f : r.fields) {
        if (!inJson(f)) continue;
        json.key(f.name);
        writeJsonValue(f.value, json);
    }
    json.endObject();
}

// The records a member gives to the CSV table, in order.
std::vector<const Record*> csvRecords(const Member& m) {
    std::vector<const Record*> records;
    if (const auto* one = std::get_if<std::optional<Record>>(&m.value)) {
        if (*one) records.push_back(&**one);
    } else if (const auto* many = std::get_if<std::vector<Record>>(&m.value)) {
        for (const Record& r : *many) records.push_back(&r);
    }
    return records;
}

const Record& csvHeader(const Member& m) {
    static const Record none;
    if (!m.header.fields.empty()) return m.header;
    const std::vector<const Record*> records = csvRecords(m);
    return records.empty() ? none : *records.front();
}


}  // namespace

void writeCsvRecords(const std::vector<Record>& records, const Record& header, std::string& out) {
    std::vector<CsvColumn> columns;
    for (const Field& f : header.fields) columns.push_back({std::string(f.name), f.unit});
    columns.push_back({"note", ""});
    CsvTable csv(out, columns);
    for (const Record& r : records) {
        for (const Field& f : r.fields) writeCsvValue(f.value, csv);
        csv.text(r.note.reason).endRow();
    }
}

void writeJsonRecords(std::string_view member, const std::vector<Record>& records, CommandContext& context) {
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    std::vector<Note> notes;
    json.key(member).beginArray();
    for (const Record& r : records) {
        writeJsonObject(r, json);
        if (!r.note.reason.empty()) notes.push_back(r.note);
    }
    json.endArray();
    endJsonDocument(json, context, notes);
}

std::vector<CsvColumn> csvDocumentColumns(const Document& doc) {
    std::vector<CsvColumn> columns;
    bool kinds = false;
    for (const Member& m : doc.members) kinds = kinds || (m.csv.shown && !m.csv.kind.empty());
    if (kinds) columns.push_back({"kind", ""});
    for (const Member& m : doc.members) {
        if (!m.csv.shown) continue;
        for (const Field& f : csvHeader(m).fields) {
            if (!inCsv(f)) continue;
            const bool known = std::any_of(columns.begin(), columns.end(), [&](const CsvColumn& c) { return c.name == f.name; });
            if (!known) columns.push_back({std::string(f.name), f.unit});
        }
    }
    columns.push_back({"note", ""});
    return columns;
}

void writeCsvDocument(const Document& doc, std::string& out) {
    const std::vector<CsvColumn> columns = csvDocumentColumns(doc);
    const bool kinds = columns.front().name == "kind";
    CsvTable csv(out, columns);
    for (const Member& m : doc.members) {
        if (!m.csv.shown) continue;
        for (const Record* r : csvRecords(m)) {
            if (kinds) csv.text(m.csv.kind);
            for (size_t c = kinds ? 1 : 0; c + 1 < columns.size(); ++c) {
                const auto f = std::find_if(r->fields.begin(), r->fields.end(),
                                            [&](const Field& f) { return inCsv(f) && f.name == columns[c].name; });
                if (f == r->fields.end()) {
                    csv.empty();
                } else {
                    writeCsvValue(f->value, csv);
                }
            }
            csv.text(r->note.reason).endRow();
        }
    }
}

void writeJsonDocument(const Document& doc, CommandContext& context) {
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    for (const Member& m : doc.members) {
        json.key(m.name);
        std::visit(Overloaded{[&](const Field& f) { writeJsonValue(f.value, json); },
                              [&](const std::optional<Record>& r) {
                                  if (r) {
                                      writeJsonObject(*r, json);
                                  } else {
                                      json.null();
                                  }
                              },
                              [&](const std::vector<Record>& records) {
                                  json.beginArray();
                                  for (const Record& r : records) writeJsonObject(r, json);
                                  json.endArray();
                              }},
                   m.value);
    }
    endJsonDocument(json, context, doc.notes);
}

void writeDocument(const Document& doc, CommandContext& context) {
    if (context.options.format == OutputFormat::json) {
        writeJsonDocument(doc, context);
    } else {
        writeCsvDocument(doc, context.out);
    }
}

}  // namespace koru::analyze
