// The schema of a result: each record of a command's result as a list of
// fields {name, unit, value}, from which every output format is written
// (result_writers.h: one writer for CSV, one for JSON). A field's name is
// the JSON member and the CSV header cell, its unit the header's
// parenthesis ("w (rad/s)"), so the units of a result have one source: the
// function that lists its fields.
//
// A result is either a list of records (a sweep: one CSV line and one JSON
// object per point) or a document of named members: scalars, single records,
// arrays of records, arrays of arrays of records and rows made one at a time
// as they are written (a long sweep never held whole). A document's CSV is
// one table of the records of its members, each line naming its member in a
// "kind" column where there is more than one; its JSON is the members in
// order.
//
// A new format is one more writer of records and documents; a new command
// lists the fields of its records once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/analyze/command_context.h"

namespace koru::analyze {

// A list of numbers: a JSON array on one line (an absent number is null).
// It has no CSV field: the lines of a CSV table carry one number each.
using Numbers = std::vector<std::optional<double>>;

// A value: a number (absent: an empty CSV field, a JSON null), a whole
// number, a flag, a text, nothing (an absent whole number) or a list of
// numbers (JSON alone).
using FieldValue = std::variant<std::optional<double>, long long, bool, std::string, std::monostate, Numbers>;

// Which formats write a field: a CSV line may carry columns that its JSON
// object leaves out and the reverse.
enum class FieldFormats { both, csvOnly, jsonOnly };

struct Field {
    std::string_view name;
    std::string unit;  // empty: none shown
    FieldValue value;
    FieldFormats formats = FieldFormats::both;
};

// One record: its fields in column order, and why values are missing (the
// note column of CSV, an entry of the JSON notes of a list of records; empty
// reason: none).
//
// A record may hold named sub-records (a root's sensitivities to each
// element): in JSON an object `subName` after the fields whose members are
// the sub-records, each under its `key`; in CSV one line per sub-record, the
// record's fields followed by the sub-record's (and its note). A record
// without sub-records is then one line with those columns empty.
struct Record {
    Record() = default;
    Record(std::vector<Field> fieldList, Note why = {}) : fields(std::move(fieldList)), note(std::move(why)) {}

    std::vector<Field> fields;
    Note note;
    std::string_view subName;
    std::vector<Record> sub;
    std::string key;  // a sub-record's name in its parent's object
};

// How a member of a document appears in CSV: not at all, as lines of the
// table, or as lines whose "kind" column holds `kind`.
struct CsvRows {
    bool shown = false;
    std::string_view kind;
};
inline constexpr CsvRows kJsonOnly{};
inline CsvRows csvLines() { return {true, {}}; }
inline CsvRows csvKind(std::string_view kind) { return {true, kind}; }

// Records made one at a time while they are written: row(i) for i < count.
struct RecordRows {
    size_t count = 0;
    std::function<Record(size_t)> row;
};

// An array of arrays of records (the branches of a root locus): JSON arrays
// in an array, CSV the records of all in order.
using RecordGroups = std::vector<std::vector<Record>>;

// A JSON null in place of an array that does not exist (no CSV lines).
struct NullArray {};

// A member of a document: one field (a JSON scalar), one record (a JSON
// object, null when absent), an array of records (or null), an array of
// arrays, or rows made as they are written. `header` is a record of a
// default item: the CSV columns come from it, so that a table without lines
// still has them. A member may be CSV lines alone (`inJson` false: the CSV
// view of a JSON member that is shaped otherwise). A single record is written
// on one line unless `compact` is false.
struct Member {
    std::string_view name;
    std::variant<Field, std::optional<Record>, std::vector<Record>, RecordGroups, RecordRows, NullArray> value;
    CsvRows csv = kJsonOnly;
    Record header = {};
    bool inJson = true;
    bool compact = true;
};

// A whole result: its members in order and the notes of the JSON document
// (the CSV says why in each line's note column).
struct Document {
    std::vector<Member> members;
    std::vector<Note> notes;
};

// A scalar member (JSON alone).
inline Member scalar(std::string_view name, FieldValue value) { return {name, Field{name, "", std::move(value)}}; }

// Lines of the CSV table alone, in the kind `kind`.
inline Member csvLinesOnly(std::string_view kind, std::vector<Record> records, Record header = {}) {
    Member m{kind, std::move(records), kind.empty() ? csvLines() : csvKind(kind), std::move(header)};
    m.inJson = false;
    return m;
}

// One record per item, in order: recordOf(item, args...).
template <class Item, class F, class... Args>
std::vector<Record> recordsOf(const std::vector<Item>& items, F recordOf, const Args&... args) {
    std::vector<Record> records;
    records.reserve(items.size());
    for (const Item& item : items) records.push_back(recordOf(item, args...));
    return records;
}

}  // namespace koru::analyze
