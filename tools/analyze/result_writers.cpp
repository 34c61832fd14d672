/*
 * Turns analysis records into CSV or JSON text in an output string. A plain list of records goes
 * through writeCsvRecords or writeJsonRecords; a document of several members goes through
 * writeDocument, which picks the format from the command line options. A CSV document settles its
 * columns first from header records, then forEachRecord walks the members and writeCsvLine fills
 * each line by column name. JSON nests the records instead, through writeJsonObject. While lists
 * are written, drainLong runs after a record, so the string is emptied as it grows when a drain is
 * set.
 */
#include "tools/analyze/result_writers.h"

#include <algorithm>
#include <stdexcept>

#include "tools/analyze/csv_table.h"
#include "tools/analyze/json_writer.h"

namespace koru::analyze {

namespace {

// Joins several lambdas into one visitor for std::visit. Overload resolution picks the arm, so an
// exact type beats a conversion (a bool does not land in the long long arm) and a plain lambda
// beats a `const auto&` one.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool inCsv(const Field& f) { return f.formats != FieldFormats::jsonOnly; }
bool inJson(const Field& f) { return f.formats != FieldFormats::csvOnly; }

// A list of numbers throws here, so a field holding one must be jsonOnly or belong to a member
// that is not shown in CSV.
void writeCsvValue(const FieldValue& value, CsvTable& csv) {
    std::visit(Overloaded{[&](const std::optional<double>& v) { csv.number(v); },
                          [&](long long v) { csv.integer(v); },
                          [&](bool v) { csv.text(v ? "true" : "false"); },
                          [&](const std::string& v) { csv.text(v); }, [&](std::monostate) { csv.empty(); },
                          [&](const Numbers&) -> void { throw std::logic_error("a list of numbers has no CSV field"); }},
               value);
}

void writeJsonValue(const FieldValue& value, JsonWriter& json) {
    std::visit(Overloaded{[&](const std::optional<double>& v) { json.value(v); },
                          [&](long long v) { json.integer(v); }, [&](bool v) { json.boolean(v); },
                          [&](const std::string& v) { json.value(std::string_view(v)); },
                          [&](std::monostate) { json.null(); },
                          [&](const Numbers& v) {
                              json.beginArray(true);
                              for (const std::optional<double>& x : v) json.value(x);
                              json.endArray();
                          }},
               value);
}

// Recurses for the records in `sub`, which are written compact even when the outer object is not.
void writeJsonObject(const Record& r, JsonWriter& json, bool compact = true) {
    json.beginObject(compact);
    for (const Field& f : r.fields) {
        if (!inJson(f)) continue;
        json.key(f.name);
        writeJsonValue(f.value, json);
    }
    // The name alone decides: with a subName but no sub records, the member is still written, as
    // an empty object.
    if (!r.subName.empty()) {
        json.key(r.subName).beginObject();
        for (const Record& s : r.sub) {
            json.key(s.key);
            writeJsonObject(s, json);
        }
        json.endObject();
    }
    json.endObject();
}

// Gives the bytes written so far to the drain once they are many, so that a
// long result is never held whole.
void drainLong(std::string& out, const OutputDrain& drain) {
    // 1 << 20 is 1048576 bytes. The size is tested between records, so the string can pass this by
    // the length of the last one.
    constexpr size_t longOutput = size_t(1) << 20;
    if (drain && out.size() >= longOutput) {
        drain(out);
        out.clear();
    }
}

// Calls each(record) for the records a member gives to the CSV table, in
// order (rows made one at a time).
template <class F>
void forEachRecord(const Member& m, F each) {
    // A scalar field or a NullArray falls to the last arm and gives no CSV line. A record from
    // `rows.row(i)` lives only during the call, so `each` must not keep a reference to it.
    std::visit(Overloaded{[&](const std::optional<Record>& one) {
                              if (one) each(*one);
                          },
                          [&](const std::vector<Record>& many) {
                              for (const Record& r : many) each(r);
                          },
                          [&](const RecordGroups& groups) {
                              for (const std::vector<Record>& g : groups)
                                  for (const Record& r : g) each(r);
                          },
                          [&](const RecordRows& rows) {
                              for (size_t i = 0; i < rows.count; ++i) each(rows.row(i));
                          },
                          [&](const auto&) {}},
               m.value);
}

// The record whose fields give a member's CSV columns: its header, else its
// first record.
Record csvHeader(const Member& m) {
    // An explicit header lets a member without records keep its columns; with neither header nor
    // record, the empty Record adds none.
    if (!m.header.fields.empty()) return m.header;
    std::optional<Record> first;
    std::visit(Overloaded{[&](const std::optional<Record>& one) { first = one; },
                          [&](const std::vector<Record>& many) {
                              if (!many.empty()) first = many.front();
                          },
                          [&](const RecordGroups& groups) {
                              for (const std::vector<Record>& g : groups)
                                  if (!first && !g.empty()) first = g.front();
                          },
                          [&](const RecordRows& rows) {
                              // Row 0 is made here for its field names and made again when the
                              // lines are written.
                              if (rows.count > 0) first = rows.row(0);
                          },
                          [&](const auto&) {}},
               m.value);
    return first ? *first : Record{};
}

// A "kind" column leads the table when a member names its kind.
bool hasKindColumn(const Document& doc) {
    // A kind on a member that is not shown does not count. The column list and the line writer
    // both ask this function, so they agree on whether column 0 is the kind.
    return std::any_of(doc.members.begin(), doc.members.end(),
                       [](const Member& m) { return m.csv.shown && !m.csv.kind.empty(); });
}

const Field* csvField(const std::vector<Field>& fields, std::string_view name) {
    for (const Field& f : fields)
        if (inCsv(f) && f.name == name) return &f;
    return nullptr;
}

// One CSV line: the kind, each column from `fields` or `more` (empty where
// neither has it), the note.
void writeCsvLine(const std::vector<CsvColumn>& columns, bool kinds, std::string_view kind,
                  const std::vector<Field>& fields, const std::vector<Field>* more, const Note& note, CsvTable& csv) {
    if (kinds) csv.text(kind);
    // Skips the kind, already written, and stops before the last column, which is the note. With
    // kind, k, re, note the loop covers c = 1 and 2.
    for (size_t c = kinds ? 1 : 0; c + 1 < columns.size(); ++c) {
        const Field* f = csvField(fields, columns[c].name);
        // The record's own fields win over those of its sub record when both have the name.
        if (!f && more) f = csvField(*more, columns[c].name);
        if (f) {
            writeCsvValue(f->value, csv);
        } else {
            csv.empty();
        }
    }
    csv.text(note.reason).endRow();
}


}  // namespace

void writeCsvRecords(const RecordRows& rows, const Record& header, std::string& out, const OutputDrain& drain) {
    std::vector<CsvColumn> columns;
    // Columns and values are matched by position here, with no filter on the field formats, so
    // each row must have the header's fields in the header's order.
    for (const Field& f : header.fields) columns.push_back({std::string(f.name), f.unit});
    columns.push_back({"note", ""});
    CsvTable csv(out, columns);
    for (size_t i = 0; i < rows.count; ++i) {
        const Record r = rows.row(i);
        for (const Field& f : r.fields) writeCsvValue(f.value, csv);
        csv.text(r.note.reason).endRow();
        drainLong(out, drain);
    }
}

void writeJsonRecords(std::string_view member, const RecordRows& rows, CommandContext& context) {
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    // The notes come after the array in the output, so they are collected while the records
    // themselves are made, written and dropped.
    std::vector<Note> notes;
    json.key(member).beginArray();
    for (size_t i = 0; i < rows.count; ++i) {
        const Record r = rows.row(i);
        writeJsonObject(r, json);
        if (!r.note.reason.empty()) notes.push_back(r.note);
        drainLong(context.out, context.drain);
    }
    json.endArray();
    endJsonDocument(json, context, notes);
}

std::vector<CsvColumn> csvDocumentColumns(const Document& doc) {
    std::vector<CsvColumn> columns;
    if (hasKindColumn(doc)) columns.push_back({"kind", ""});
    auto add = [&](const std::vector<Field>& fields) {
        for (const Field& f : fields) {
            if (!inCsv(f)) continue;
            // The first field of a name sets the column's place and unit. In the rlocus table the
            // branch header gives branch, k, re and im; the axis crossings then add only w.
            const bool known = std::any_of(columns.begin(), columns.end(), [&](const CsvColumn& c) { return c.name == f.name; });
            if (!known) columns.push_back({std::string(f.name), f.unit});
        }
    };
    for (const Member& m : doc.members) {
        if (!m.csv.shown) continue;
        const Record header = csvHeader(m);
        add(header.fields);
        // Only the first sub record of the header is looked at, so it must carry every sub column.
        // The roots command puts a blank element record there for this, which keeps the columns
        // when no root has sensitivities.
        if (!header.sub.empty()) add(header.sub.front().fields);
    }
    columns.push_back({"note", ""});
    return columns;
}

// The document's own notes are not part of the table; only the notes of records and sub records
// reach it.
void writeCsvDocument(const Document& doc, std::string& out, const OutputDrain& drain) {
    const std::vector<CsvColumn> columns = csvDocumentColumns(doc);
    const bool kinds = hasKindColumn(doc);
    CsvTable csv(out, columns);
    for (const Member& m : doc.members) {
        if (!m.csv.shown) continue;
        forEachRecord(m, [&](const Record& r) {
            // A record with sub records gives one line for each of them, repeating its own fields:
            // three sub records make three lines. Those lines carry the sub record's note, so a
            // note of the outer record must be copied into its sub records to appear.
            if (r.sub.empty()) {
                writeCsvLine(columns, kinds, m.csv.kind, r.fields, nullptr, r.note, csv);
            }
            for (const Record& s : r.sub) writeCsvLine(columns, kinds, m.csv.kind, r.fields, &s.fields, s.note, csv);
            drainLong(out, drain);
        });
    }
}

void writeJsonDocument(const Document& doc, CommandContext& context) {
    JsonWriter json(context.out);
    beginJsonDocument(json, context);
    for (const Member& m : doc.members) {
        if (!m.inJson) continue;
        // After the key, each arm below must write exactly one value; an absent record therefore
        // becomes null and is not left out.
        json.key(m.name);
        auto array = [&](const auto& records) {
            json.beginArray();
            for (const Record& r : records) {
                writeJsonObject(r, json);
                drainLong(context.out, context.drain);
            }
            json.endArray();
        };
        std::visit(Overloaded{[&](const Field& f) { writeJsonValue(f.value, json); },
                              [&](const std::optional<Record>& r) {
                                  if (r) {
                                      writeJsonObject(*r, json, m.compact);
                                  } else {
                                      json.null();
                                  }
                              },
                              [&](const std::vector<Record>& records) { array(records); },
                              [&](const RecordGroups& groups) {
                                  json.beginArray();
                                  // Each group becomes an inner array, so an empty group stays as
                                  // an empty array and the positions of the others hold.
                                  for (const std::vector<Record>& g : groups) array(g);
                                  json.endArray();
                              },
                              [&](const RecordRows& rows) {
                                  json.beginArray();
                                  for (size_t i = 0; i < rows.count; ++i) {
                                      writeJsonObject(rows.row(i), json);
                                      drainLong(context.out, context.drain);
                                  }
                                  json.endArray();
                              },
                              [&](const NullArray&) { json.null(); }},
                   m.value);
    }
    endJsonDocument(json, context, doc.notes);
}

void writeDocument(const Document& doc, CommandContext& context) {
    // Every format other than json is written as CSV.
    if (context.options.format == OutputFormat::json) {
        writeJsonDocument(doc, context);
    } else {
        writeCsvDocument(doc, context.out, context.drain);
    }
}

}  // namespace koru::analyze
