/*
 * Reads and writes text files made of lines of comma-separated items, either quoted texts or
 * numbers. ItemReader holds the whole file in memory and moves one position through it, counting
 * lines and items as it goes. readText and the number readers first call beginItem, which finds
 * the item and notes its place for messages, then convert it, and finish with endItem, which takes
 * the comma or line end. Bad input ends in a DataFileError naming line and item. ItemWriter builds
 * the same format up in a string.
 */
#include "common/data_items.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "common/number_format.h"
#include "common/number_scan.h"
#include "platform/file_read.h"
#include "platform/printable.h"

namespace koru {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEndChar(char c) { return c == '\r' || c == '\n'; }

// Shortens a quoted piece of the file for a message; its control
// characters are shown as \xNN.
std::string excerpt(std::string_view s) {
    constexpr size_t limit = 40;
    if (s.size() <= limit) return printableText(s);
    return printableText(s.substr(0, limit)) + "...";
}

}  // namespace

ItemReader::ItemReader(std::string bytes, std::string fileLabel)
    : bytes_(std::move(bytes)), label_(shortItem(fileLabel, 100)) {
    // An editor's byte-order mark before the first line is no item.
    if (withoutByteOrderMark(bytes_).size() != bytes_.size()) bytes_.erase(0, 3);
}

// The count serves only the message of failEndedEarly, which leaves it out when it is not above 0.
// Reading lines does not lower it.
void ItemReader::expectLines(long long lines, bool atLeast) {
    expectedLines_ = lines;
    expectedAtLeast_ = atLeast;
}

void ItemReader::fail(const std::string& what) const { failAt(itemLine_, itemIndex_, what); }

void ItemReader::failAt(int line, int item, const std::string& what) const {
    throw DataFileError(label_ + " line " + std::to_string(line) + ", item " +
                        std::to_string(item) + ": " + what);
}

void ItemReader::failEndedEarly() const {
    std::string what = "the file ended early";
    if (expectedLines_ > 0) {
        what += ": ";
        if (expectedAtLeast_) what += "at least ";
        what += std::to_string(expectedLines_) +
                (expectedLines_ == 1 ? " more line was expected" : " more lines were expected");
    }
    if (!endedEarlyNote_.empty()) what += " " + endedEarlyNote_;
    fail(what);
}

bool ItemReader::atLineEnd() const { return pos_ < bytes_.size() && isLineEndChar(bytes_[pos_]); }

// To be called only at a line end character, since bytes_[pos_] is read unchecked. CR LF counts as
// one line end, a lone CR or LF as one too.
void ItemReader::skipLineEnd() {
    if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
    itemOnLine_ = 0;
    atLineStart_ = true;
}

void ItemReader::skipBlanks() {
    while (pos_ < bytes_.size() && isBlank(bytes_[pos_])) ++pos_;
}

// Looks ahead on a copy of the position, so asking changes nothing. Blank lines at the end of the
// file count as its end.
bool ItemReader::atEnd() {
    size_t p = pos_;
    while (p < bytes_.size() && (isBlank(bytes_[p]) || isLineEndChar(bytes_[p]))) ++p;
    return p >= bytes_.size();
}

void ItemReader::beginItem() {
    skipBlanks();
    if (atLineStart_) {
        while (atLineEnd()) {
            skipLineEnd();
            skipBlanks();
        }
    }
    itemLine_ = line_;
    itemIndex_ = itemOnLine_ + 1;
    // After a comma the end of the file ends an empty item, like a line end;
    // at the start of a line it means the file is shorter than expected.
    if (pos_ >= bytes_.size() && atLineStart_) failEndedEarly();
    ++itemOnLine_;
    atLineStart_ = false;
}

void ItemReader::endItem(const char* after) {
    skipBlanks();
    if (pos_ >= bytes_.size()) {
        atLineStart_ = true;  // the end of the file ends the line too
        return;
    }
    if (bytes_[pos_] == ',') {
        ++pos_;
        return;
    }
    if (atLineEnd()) {
        skipLineEnd();
        return;
    }
    fail(after);
}

std::string ItemReader::rawItem() const {
    // The item as it stands, from its first character to its separator.
    size_t start = pos_;
    size_t p = start;
    // A quoted text is passed over first, so that a comma inside it does not cut the quoted piece
    // short.
    if (p < bytes_.size() && bytes_[p] == '"') {
        ++p;
        while (p < bytes_.size() && bytes_[p] != '"' && !isLineEndChar(bytes_[p])) ++p;
        if (p < bytes_.size() && bytes_[p] == '"') ++p;
    }
    while (p < bytes_.size() && bytes_[p] != ',' && !isLineEndChar(bytes_[p])) ++p;
    size_t end = p;
    while (end > start && isBlank(bytes_[end - 1])) --end;
    return std::string(bytes_.substr(start, end - start));
}

std::string ItemReader::readText() {
    beginItem();
    std::string text;
    if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
        // The next quote closes the text, as there is no escape for a quote inside it. Commas and
        // blanks between the quotes are kept.
        size_t close = pos_ + 1;
        while (close < bytes_.size() && bytes_[close] != '"' && !isLineEndChar(bytes_[close])) {
            ++close;
        }
        if (close >= bytes_.size() || bytes_[close] != '"') {
            fail("the text " + excerpt(bytes_.substr(pos_, close - pos_)) +
                 " has no closing quote on its line");
        }
        text = bytes_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        skipBlanks();
        if (pos_ < bytes_.size() && bytes_[pos_] != ',' && !atLineEnd()) {
            fail("a comma or line end was expected after the text \"" + excerpt(text) +
                 "\", found \"" + excerpt(rawItem()) + "\"");
        }
    } else {
        // Without quotes the item runs to the comma or line end. Blanks inside it stay, those
        // behind it are dropped, and beginItem has already passed those in front.
        size_t end = pos_;
        while (end < bytes_.size() && bytes_[end] != ',' && !isLineEndChar(bytes_[end])) ++end;
        text = bytes_.substr(pos_, end - pos_);
        while (!text.empty() && isBlank(text.back())) text.pop_back();
        pos_ = end;
    }
    endItem("a comma or line end was expected");
    return text;
}

std::string ItemReader::scanNumber() {
    // Called at the first character of the item; leaves pos_ after it.
    const size_t start = pos_;
    // Goes back to the item's start so that rawItem can quote it whole. Every path ends in fail,
    // which throws, so n is not read below when the scan found nothing.
    auto notANumber = [&]() {
        pos_ = start;
        std::string raw = rawItem();
        if (raw.empty()) fail("a number was expected, found an empty item");
        if (raw[0] == '"') fail("a number was expected, found the text " + excerpt(raw));
        fail("a number was expected, found \"" + excerpt(raw) + "\"");
    };
    const std::optional<ScannedNumber> n =
        koru::scanNumber(std::string_view(bytes_).substr(pos_), kDataItemsSyntax);
    if (!n) notANumber();
    pos_ += n->length;
    skipBlanks();
    if (pos_ < bytes_.size() && bytes_[pos_] != ',' && !atLineEnd()) notANumber();
    return n->decimal;
}

namespace {

// A scanned number in single or double precision; false when it is too
// large (one too small to be held is a zero of its sign).
template <typename T>
bool parseFloating(const std::string& text, T& value) {
    return decimalValue(text, value) != Conversion::Overflow;
}

}  // namespace

float ItemReader::readSingle() {
    beginItem();
    const size_t start = pos_;
    // A bare 0, most of a circuit matrix's entries, without the general scan
    // (the same value and position as it gives).
    if (start < bytes_.size() && bytes_[start] == '0') {
        // Only a 0 with its separator or the end of the file right behind it is taken here; 0.5,
        // or a 0 followed by a blank, goes on to the general scan.
        const size_t next = start + 1;
        if (next == bytes_.size() || bytes_[next] == ',' || bytes_[next] == '\r' || bytes_[next] == '\n') {
            pos_ = next;
            endItem("a comma or line end was expected");
            return 0;
        }
    }
    std::string text = scanNumber();
    float value = 0;
    if (!parseFloating(text, value)) {
        pos_ = start;
        fail("the number " + excerpt(rawItem()) + " is too large for single precision");
    }
    endItem("a comma or line end was expected");
    return value;
}

bool ItemReader::readZeroPair() {
    if (!atLineStart_ || bytes_.size() - pos_ < 4 || bytes_.compare(pos_, 3, "0,0") != 0) return false;
    const char end = bytes_[pos_ + 3];
    if (end == '\r' && pos_ + 4 < bytes_.size() && bytes_[pos_ + 4] == '\n') pos_ += 5;
    else if (end == '\n' || end == '\r') pos_ += 4;
    else return false;
    ++line_;
    itemOnLine_ = 0;
    return true;
}

double ItemReader::readDouble() {
    beginItem();
    const size_t start = pos_;
    std::string text = scanNumber();
    double value = 0;
    if (!parseFloating(text, value)) {
        pos_ = start;
        fail("the number " + excerpt(rawItem()) + " is too large for double precision");
    }
    endItem("a comma or line end was expected");
    return value;
}

int16_t ItemReader::readInteger() {
    beginItem();
    const size_t start = pos_;
    std::string text = scanNumber();
    double value = 0;
    const bool ok = parseFloating(text, value);
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The range is tested after rounding, so 32767.4 is accepted and 32767.5 is not, and before
    // the cast, which is undefined for a value that does not fit.
    const double rounded = ok ? std::nearbyint(value) : 0;
    if (!ok || rounded < -32768 || rounded > 32767) {
        pos_ = start;
        fail("the integer " + excerpt(rawItem()) + " is outside the range -32768 to 32767");
    }
    endItem("a comma or line end was expected");
    return static_cast<int16_t>(rounded);
}

// ---- writer --------------------------------------------------------------

void ItemWriter::separate() {
    // The comma goes in front of every item but a line's first, so no line ends in a comma, which
    // would read back as an extra empty item.
    if (lineStarted_) bytes_ += ',';
    lineStarted_ = true;
}

void ItemWriter::writeText(std::string_view text) {
    separate();
    bytes_ += '"';
    for (char c : text) {
        // The reader knows no escapes and ends a text at the next quote or line end, so these
        // characters are replaced: a"b is written as "a'b", and a CR LF becomes two blanks.
        if (c == '"') c = '\'';
        else if (isLineEndChar(c)) c = ' ';
        bytes_ += c;
    }
    bytes_ += '"';
}

void ItemWriter::writeSingle(float value) {
    separate();
    bytes_ += fileSingle(value);
}

void ItemWriter::writeDouble(double value) {
    separate();
    bytes_ += fileDouble(value);
}

void ItemWriter::writeInteger(long value) {
    separate();
    bytes_ += std::to_string(value);
}

void ItemWriter::endLine() {
    bytes_ += "\r\n";
    lineStarted_ = false;
}

}  // namespace koru
