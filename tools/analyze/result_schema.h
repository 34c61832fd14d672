// The schema of a result: each record of a command's result as a list of
// fields {name, unit, value}, from which every output format is written
// (result_writers.h: one writer for CSV, one for JSON). A field's name is
// the JSON member and the CSV header cell, its unit the header's
// parenthesis ("w (rad/s)"), so the units of a result have one source: the
// function that lists its fields.
//
// A new format is one more writer of records; a new command lists the
// fields of its records once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/analyze/command_context.h"

namespace koru::analyze {

// A value: a number (absent: an empty CSV field, a JSON null), a whole
// number, a flag or a text.
using FieldValue = std::variant<std::optional<double>, long long, bool, std::string>;

struct Field {
    std::string_view name;
    std::string unit;  // empty: none shown
    FieldValue value;
};

// One record: its fields in column order, and why values are missing (the
// note column of CSV, an entry of the JSON notes; empty reason: none).
struct Record {
    std::vector<Field> fields;
    Note note;
};

}  // namespace koru::analyze
