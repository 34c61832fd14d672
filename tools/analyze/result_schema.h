// The schema of a result: each record of a command's result as a list of
// fields {name, unit, value}, from which every output format is written
// (result_writers.h: one writer for CSV, one for JSON). A field's name is
// the JSON member and the CSV header cell, its unit the header's
// parenthesis ("w (rad/s)"), so the units of a result have one source: the
// function that lists its fields.
//
// A result is either a list of records (a sweep: one CSV line and one JSON
// object per point) or a document of named members: scalars, single records
// and arrays of records. A document's CSV is one table of the records of its
// members, each line naming its member in a "kind" column where there is
// more than one; its JSON is the members in order.
//
// A new format is one more writer of records and documents; a new command
// lists the fields of its records once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/analyze/command_context.h"

namespace koru::analyze {

// A value: a number (absent: an empty CSV field, a JSON null), a whole
// number, a flag, a text or nothing (an absent whole number).
using FieldValue = std::variant<std::optional<double>, long long, bool, std::string, std::monostate>;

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
struct Record {
    std::vector<Field> fields;
    Note note;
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

// A member of a document: one field (a JSON scalar), one record (a compact
// JSON object, null when absent) or an array of records. `header` is a
// record of a default item: the CSV columns come from it, so that a table
// without lines still has them.
struct Member {
    std::string_view name;
    std::variant<Field, std::optional<Record>, std::vector<Record>> value;
    CsvRows csv = kJsonOnly;
    Record header = {};
};

// A whole result: its members in order and the notes of the JSON document
// (the CSV says why in each line's note column).
struct Document {
    std::vector<Member> members;
    std::vector<Note> notes;
};

// A scalar member (JSON alone).
inline Member scalar(std::string_view name, FieldValue value) { return {name, Field{name, "", std::move(value)}}; }

// One record per item, in order: recordOf(item, args...).
template <class Item, class F, class... Args>
std::vector<Record> recordsOf(const std::vector<Item>& items, F recordOf, const Args&... args) {
    std::vector<Record> records;
    records.reserve(items.size());
    for (const Item& item : items) records.push_back(recordOf(item, args...));
    return records;
}

}  // namespace koru::analyze
