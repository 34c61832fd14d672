/*
 * Builds CSV text by appending to a string the caller owns. The constructor writes the header and
 * fixes the record width, then chained cell calls fill a record from left to right and endRow()
 * closes it. Every cell, an empty one included, goes through separator(), so the field count is
 * the state that ties the calls together.
 */
#include "tools/analyze/csv_table.h"

#include <cmath>
#include <stdexcept>

#include "common/number_format.h"
#include "platform/printable.h"

namespace koru::analyze {

// A control character of a name read from a data file reaches no terminal
// the table is shown on: it is written as \xNN (platform/printable.h).
std::string csvField(std::string_view raw) {
    const std::string shown = printableText(raw);
    const std::string_view value = shown;
    // The test reads the escaped text, the same text that is written. A field a"b comes out as
    // "a""b".
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(value);
    }
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

CsvTable::CsvTable(std::string& out, const std::vector<CsvColumn>& columns)
    : out_(out), columns_(columns.size()) {
    for (const CsvColumn& column : columns) {
        text(column.unit.empty() ? column.name : column.name + " (" + column.unit + ")");
    }
    endRow();
}

void CsvTable::separator() {
    // The check runs before anything is appended: with three columns the fourth cell throws and
    // leaves the output as it was.
    if (field_ >= columns_) {
        throw std::logic_error("CSV record longer than its header");
    }
    if (field_ > 0) {
        out_ += ',';
    }
    ++field_;
}

CsvTable& CsvTable::text(std::string_view value) {
    separator();
    out_ += csvField(value);
    return *this;
}

CsvTable& CsvTable::number(double value) {
    separator();
    // The field is already counted, so a skipped number leaves a gap and later cells keep their
    // columns.
    if (std::isfinite(value)) {
        appendExchangeDouble(out_, value);
    }
    return *this;
}

CsvTable& CsvTable::number(const std::optional<double>& value) {
    if (!value) {
        return empty();
    }
    return number(*value);
}

CsvTable& CsvTable::integer(long long value) {
    separator();
    out_ += std::to_string(value);
    return *this;
}

CsvTable& CsvTable::empty() {
    separator();
    return *this;
}

void CsvTable::endRow() {
    // A record may stop early: with five columns and two cells written, three more commas follow.
    while (field_ < columns_) {
        empty();
    }
    out_ += "\r\n";
    field_ = 0;
}

}  // namespace koru::analyze
