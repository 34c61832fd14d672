// Items of the data files (DATAFILE.DAT, CARD____.DAT, MATRIX.DAT, .SNS):
// text lines ended by CR LF, items separated by commas, text in double
// quotes.
//
// Reading (wider than what is written):
// - items are separated by commas or line ends (CR LF, LF or CR alone);
// - blanks (spaces, tabs) before an item are skipped, and so are empty lines
//   where an item would start a line;
// - a text item in double quotes may hold commas and ends at the closing
//   quote; only blanks may follow it before the separator; a quote that is
//   not closed on its line is an error;
// - an unquoted text item ends at the next comma or line end, trailing
//   blanks dropped (so a line ending in a comma ends with an empty item);
// - a number: optional sign, digits with an optional point (".5", "5."),
//   optional exponent introduced by E or D in either case with an optional
//   sign; only blanks may follow it before the separator. A number beyond
//   the range of its precision is an error; one below it reads as 0.
// Every failure is a DataFileError whose message names the file, the line
// and the item: "DATAFILE.DAT line 57, item 1: a number was expected,
// found "abc"".
//
// Writing: items separated by a single comma, each line ended by CR LF,
// text in double quotes, numbers by fileSingle / fileDouble (shortest digits
// that read back to the same value). The format has no escape for a double
// quote inside a text: the writer puts an apostrophe (') in its place, and
// a line end inside a text becomes a blank, so every written file reads back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/pc.h"

namespace koru {

// A malformed or short data file. A FatalError, so a program that cannot
// go on without the file ends with the message and exit status 1.
struct DataFileError : FatalError {
    using FatalError::FatalError;
};

class ItemReader {
public:
    // `fileLabel` names the file in messages ("DATAFILE.DAT", "C:\WORK\X.??C").
    ItemReader(std::string bytes, std::string fileLabel);

    std::string readText();
    float readSingle();
    double readDouble();
    // A number rounded to the nearest integer (halves to even), which must
    // lie in the 16-bit range.
    int16_t readInteger();

    // A line holding exactly the two items 0,0 (most of a circuit matrix's
    // lines) read as two singles of 0 at once: true, and the reader is at
    // the next line. False, nothing read, for any other line (and anywhere
    // but at a line's start).
    bool readZeroPair();

    // True when only blanks and line ends are left.
    bool atEnd();

    // What the file is still expected to hold, for the message when it ends
    // early: "ended early: 12 more lines were expected" (atLeast: "at least
    // 12 more lines"). Set before each record; 0 gives a plain "ended early".
    void expectLines(long long lines, bool atLeast = false);
    // Words added to that message ("(entries 8 and 9 give the degrees 2 and 3)").
    void setEndedEarlyNote(std::string note) { endedEarlyNote_ = std::move(note); }

    // Position of the item read last (or about to be read), for messages.
    int line() const { return itemLine_; }
    int item() const { return itemIndex_; }
    const std::string& fileLabel() const { return label_; }

    // A DataFileError naming the file, the line and the item read last.
    [[noreturn]] void fail(const std::string& what) const;
    // The same for an item read earlier (its line() and item() kept).
    [[noreturn]] void failAt(int line, int item, const std::string& what) const;

private:
    // Moves to the start of the next item; throws when the file has ended.
    void beginItem();
    // After an item: blanks, then a comma, a line end or the end of file.
    void endItem(const char* after);
    bool atLineEnd() const;
    void skipLineEnd();
    void skipBlanks();
    // The text from the current position to the next separator, for messages.
    std::string rawItem() const;
    // Scans a number; returns its text in from_chars form ("-1.5e3").
    std::string scanNumber();
    [[noreturn]] void failEndedEarly() const;

    std::string bytes_;
    std::string label_;
    size_t pos_ = 0;
    int line_ = 1;          // line of pos_
    bool atLineStart_ = true;
    int itemOnLine_ = 0;    // items started on line_
    int itemLine_ = 1;
    int itemIndex_ = 0;
    long long expectedLines_ = 0;
    bool expectedAtLeast_ = false;
    std::string endedEarlyNote_;
};

class ItemWriter {
public:
    void writeText(std::string_view text);
    void writeSingle(float value);
    void writeDouble(double value);
    void writeInteger(long value);
    void endLine();

    const std::string& bytes() const { return bytes_; }

private:
    void separate();
    std::string bytes_;
    bool lineStarted_ = false;
};

}  // namespace koru
