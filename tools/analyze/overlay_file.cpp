/*
 * Turns a CSV file into the curves of a Bode or sensitivity plot. The file is read whole and split
 * into records, and readTable takes the first record as the header, parts each column name from
 * its unit and checks the frequency unit before a single value is parsed. The two public readers
 * then look up their columns by name and convert the cells record by record. OverlayTable carries
 * the path along, so that errors found late can still name the file.
 */
#include "tools/analyze/overlay_file.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "common/number_scan.h"
#include "platform/file_read.h"
#include "platform/pc.h"

namespace koru::analyze {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The records of a CSV text: fields split at commas outside double quotes
// ("" inside quotes is one quote), lines ended by LF or CR LF.
std::vector<std::vector<std::string>> csvRecords(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    // `any` records that the current line has held something, even when the field is empty: "a,"
    // gives the two fields "a" and "", while a blank line gives no record at all.
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or "a""b" would leave the
            // quoted state at its second quote. Here it yields a"b, and the extra ++i steps over
            // the second quote of the pair.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            // A quote opens a quoted stretch anywhere in a field, not just at its start. Setting
            // `any` makes a line holding only "" a record with one empty field.
            quoted = true;
            any = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !field.empty()) record.push_back(field);
            if (!record.empty()) records.push_back(record);
            record.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // A last line without a line end is still pending here and is stored by the same rule as the
    // others.
    if (any || !field.empty()) record.push_back(field);
    if (!record.empty()) records.push_back(record);
    return records;
}

struct OverlayTable {
    std::string path, label;
    std::vector<std::string> names, units;
    std::vector<std::vector<std::string>> records;

    // Returns the first match when a name occurs twice, and -1 when there is none. Callers must
    // rule out -1 before passing the index to number(), which casts it to size_t.
    int column(const std::string& name) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return int(i);
        return -1;
    }
    [[noreturn]] void fail(const std::string& why, size_t record = 0) const {
        throw FatalError(path + (record ? ", line " + std::to_string(record + 1) : "") + ": " + why);
    }
    // The field as a number; not a number when empty.
    double number(size_t record, int column) const {
        // A record shorter than the header reads as an empty cell, hence NaN. The two arms differ
        // in type, so the result is a temporary string whose life the reference extends.
        const std::string& text = size_t(column) < records[record].size() ? records[record][size_t(column)] : "";
        if (text.empty()) return kNan;
        const std::optional<double> v = parseNumber(text);
        if (!v) fail("\"" + text + "\" in column " + names[size_t(column)] + " is not a number", record + 1);
        return *v;
    }
};

OverlayTable readTable(const std::string& path, const std::string& frequencyUnit) {
    OverlayTable t;
    t.path = path;
    t.label = std::filesystem::path(path).stem().string();
    std::string why;
    const std::optional<std::string> bytes = readRegularFile(path, &why);
    if (!bytes) throw FatalError(path + ": cannot read the overlay: " + why);
    std::vector<std::vector<std::string>> rows = csvRecords(withoutByteOrderMark(*bytes));
    if (rows.empty()) t.fail("the overlay is empty (a CSV file of koru-analyze has a header row)");
    for (const std::string& cell : rows[0]) {
        // For "db (dB)" open is 2, the name is the first 2 characters and the unit the 7 - 2 - 3 =
        // 2 characters from index 4. Both lists get an entry per cell, so a column index serves
        // names and units alike.
        const size_t open = cell.find(" (");
        t.names.push_back(open == std::string::npos ? cell : cell.substr(0, open));
        t.units.push_back(open == std::string::npos || cell.back() != ')' ? "" : cell.substr(open + 2, cell.size() - open - 3));
    }
    // With the header gone, record 0 is the first line of data, which the line numbers in number()
    // rely on.
    rows.erase(rows.begin());
    t.records = std::move(rows);
    const int w = t.column("w");
    if (w < 0) t.fail("the overlay has no column w");
    const std::string& unit = t.units[size_t(w)];
    // A w column without a unit is accepted as it is; one with a unit must match the plot's text
    // exactly, as nothing is converted.
    if (!unit.empty() && unit != frequencyUnit)
        t.fail("its frequencies are in " + unit + ", the plot's in " + frequencyUnit +
               " (--hz gives hertz; a file normalized to f0 gives w/wo)");
    return t;
}

}  // namespace

plot::BodeOverlay readResponseOverlay(const std::string& path, const std::string& frequencyUnit) {
    const OverlayTable t = readTable(path, frequencyUnit);
    const int w = t.column("w"), db = t.column("db"), magnitude = t.column("magnitude"), phase = t.column("phase_deg");
    // readTable has already refused a table without w, so only the value columns are tested here.
    if (db < 0 && magnitude < 0) t.fail("the overlay has no column db or magnitude");
    plot::BodeOverlay o;
    o.label = t.label;
    for (size_t r = 0; r < t.records.size(); ++r) {
        o.w.push_back(t.number(r, w));
        // db wins when both columns exist. Otherwise a magnitude of 0.1 becomes -20 dB, and zero,
        // a negative or an empty cell becomes NaN, because the comparison with NaN is false too.
        if (db >= 0) {
            o.db.push_back(t.number(r, db));
        } else {
            const double m = t.number(r, magnitude);
            o.db.push_back(m > 0 ? 20 * std::log10(m) : kNan);
        }
        if (phase >= 0) o.phaseDeg.push_back(t.number(r, phase));
    }
    return o;
}

plot::SensitivityOverlay readSensitivityOverlay(const std::string& path, const std::string& frequencyUnit) {
    const OverlayTable t = readTable(path, frequencyUnit);
    const int element = t.column("element"), w = t.column("w"), value = t.column("sensitivity");
    if (element < 0 || value < 0) t.fail("the overlay has no columns element and sensitivity");
    plot::SensitivityOverlay o;
    o.label = t.label;
    // One curve per element over the frequencies of its records; the
    // overlay's w are those of its first element.
    std::vector<std::vector<double>> ws;
    for (size_t r = 0; r < t.records.size(); ++r) {
        const std::string& name = size_t(element) < t.records[r].size() ? t.records[r][size_t(element)] : "";
        // The search leaves c at the curve's index, or at the size when the element is new. Curves
        // and ws grow together, so c fits both, and the records of one element need not be
        // adjacent.
        size_t c = 0;
        while (c < o.curves.size() && o.curves[c].element != name) ++c;
        if (c == o.curves.size()) {
            o.curves.push_back({name, {}});
            ws.emplace_back();
        }
        ws[c].push_back(t.number(r, w));
        o.curves[c].values.push_back(t.number(r, value));
    }
    // The frequencies must agree exactly, in number, order and value. An empty w cell is NaN,
    // which equals nothing, so with two or more elements it can end in this error as well.
    for (size_t c = 1; c < ws.size(); ++c)
        if (ws[c] != ws[0]) t.fail("the elements " + o.curves[0].element + " and " + o.curves[c].element +
                                   " have different frequencies");
    if (!ws.empty()) o.w = ws[0];
    return o;
}

}  // namespace koru::analyze
