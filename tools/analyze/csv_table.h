// CSV output of koru-analyze (RFC 4180): one header row, one record per
// line, lines ended by CR LF, a field quoted when it holds a comma, a quote
// or a line break (quotes doubled inside).
//
// Header cells are the field names of the JSON output, followed by the unit
// in parentheses where the quantity has one: "w (w/wo)", "db (dB)". A value
// that does not exist is an empty field; the record's "note" column says
// why.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koru::analyze {

struct CsvColumn {
    std::string name;
    std::string unit;  // empty: no unit shown
};

class CsvTable {
public:
    // Writes the header row into `out` at once.
    CsvTable(std::string& out, const std::vector<CsvColumn>& columns);

    CsvTable& text(std::string_view value);
    // A finite number in its shortest digits; a NaN or an infinity is
    // written as an empty field (the computation notes why).
    CsvTable& number(double value);
    CsvTable& number(const std::optional<double>& value);
    CsvTable& integer(long long value);
    CsvTable& empty();
    // Ends the record. Every record has as many fields as the header.
    void endRow();

private:
    void separator();
    std::string& out_;
    size_t columns_;
    size_t field_ = 0;
};

// One CSV field, quoted when it needs to be.
std::string csvField(std::string_view value);

}  // namespace koru::analyze
