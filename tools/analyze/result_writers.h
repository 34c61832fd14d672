// The writers of a result schema (result_schema.h).
//
// CSV: a header of the fields' names with their units and a last column
// "note", then one line per record. JSON: the document's common members
// (beginJsonDocument), `member` as an array of one compact object per
// record, and the notes of the records. The header of an empty result comes
// from the fields of a record of a default point, so it needs no record.
//
// A document (result_schema.h): CSV is one table whose columns are the
// fields of the members' header records, in order of first use, with a
// leading "kind" column when a member names one; JSON is the document's
// common members, then each member (a scalar, a compact object or null, an
// array of compact objects), then its notes.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "tools/analyze/csv_table.h"
#include "tools/analyze/result_schema.h"

namespace koru::analyze {

// The records are made one at a time as they are written; with a drain the
// bytes are given to it as they grow long.
void writeCsvRecords(const RecordRows& rows, const Record& header, std::string& out, const OutputDrain& drain = {});
void writeJsonRecords(std::string_view member, const RecordRows& rows, CommandContext& context);

std::vector<CsvColumn> csvDocumentColumns(const Document& doc);
// With a drain, the bytes are given to it as the table grows long.
void writeCsvDocument(const Document& doc, std::string& out, const OutputDrain& drain = {});
void writeJsonDocument(const Document& doc, CommandContext& context);
// The document written in the format the command line asks for.
void writeDocument(const Document& doc, CommandContext& context);

// The records of `points` written in the format the command line asks for.
template <class Point>
void writeResult(std::string_view member, const std::vector<Point>& points,
                 const std::function<Record(const Point&)>& fieldsOf, CommandContext& context) {
    const RecordRows rows{points.size(), [&](size_t i) { return fieldsOf(points[i]); }};
    if (context.options.format == OutputFormat::json) {
        writeJsonRecords(member, rows, context);
    } else {
        writeCsvRecords(rows, fieldsOf(Point{}), context.out, context.drain);
    }
}

}  // namespace koru::analyze
