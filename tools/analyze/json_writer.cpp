/*
 * Writes JSON straight into the caller's string without building a tree first. The stack of open
 * levels and the flag for a pending key decide where commas, line breaks and indents go, so
 * callers supply just names and values. Begin and end calls must nest, each key needs one value
 * after it, and finish() comes last.
 */
#include "tools/analyze/json_writer.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/number_format.h"
#include "platform/printable.h"

namespace koru::analyze {

std::string jsonString(std::string_view raw) {
    // A control character, a C1 control or a byte of no UTF-8 character (a
    // name read from a data file) is written as the text \xNN
    // (platform/printable.h): the document stays UTF-8 and no terminal
    // gets a control sequence.
    const std::string shown = printableText(raw);
    const std::string_view text = shown;
    std::string s = "\"";
    for (const char ch : text) {
        // Where char is signed, a byte of a UTF-8 sequence is negative and would pass the test for
        // control characters below; the cast prevents that.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': s += "\\\""; break;
        case '\\': s += "\\\\"; break;
        case '\n': s += "\\n"; break;
        case '\r': s += "\\r"; break;
        case '\t': s += "\\t"; break;
        default:
            if (c < 0x20) {
                // The escape takes six characters and a terminating zero, which fits in eight.
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                s += buffer;
            } else {
                s += ch;
            }
        }
    }
    s += '"';
    return s;
}

void JsonWriter::newline() {
    out_ += "\r\n";
    out_.append(2 * levels_.size(), ' ');
}

void JsonWriter::beforeValue() {
    // key() has already written the comma and the line break for this member, so its value adds
    // neither.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) {
        return;
    }
    Level& level = levels_.back();
    if (!level.empty) {
        // The first item of a level gets no comma; a compact list reads [1, 2], others break the
        // line before each item.
        out_ += ',';
        if (level.compact) {
            out_ += ' ';
        }
    }
    if (!level.compact) {
        newline();
    }
    level.empty = false;
}

JsonWriter& JsonWriter::beginObject(bool compact) {
    // This has to come before the push: the comma and the indent belong to the enclosing level.
    beforeValue();
    out_ += '{';
    // A level inside a compact one is compact as well, otherwise it would break the parent's
    // single line.
    levels_.push_back({compact || (!levels_.empty() && levels_.back().compact)});
    return *this;
}

JsonWriter& JsonWriter::endObject() { return close('}'); }

JsonWriter& JsonWriter::close(char bracket) {
    if (levels_.empty() || afterKey_) {
        throw std::logic_error("JSON object closed out of turn");
    }
    const Level level = levels_.back();
    // Popping before newline() puts the closing bracket at the parent's indent. An empty level
    // closes at once, as {} or [].
    levels_.pop_back();
    if (!level.empty && !level.compact) {
        newline();
    }
    out_ += bracket;
    return *this;
}

JsonWriter& JsonWriter::beginArray(bool compact) {
    beforeValue();
    out_ += '[';
    levels_.push_back({compact || (!levels_.empty() && levels_.back().compact)});
    return *this;
}

JsonWriter& JsonWriter::endArray() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    out_ += jsonString(name);
    out_ += levels_.back().compact ? ":" : ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    beforeValue();
    out_ += jsonString(text);
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    // null() calls beforeValue() itself, so the test precedes that call; running it twice would
    // put a stray separator before the null.
    if (!std::isfinite(number)) {
        return null();
    }
    beforeValue();
    out_ += exchangeDouble(number);
    return *this;
}

JsonWriter& JsonWriter::value(const std::optional<double>& number) {
    return number ? value(*number) : null();
}

JsonWriter& JsonWriter::integer(long long number) {
    beforeValue();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool flag) {
    beforeValue();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    out_ += "null";
    return *this;
}

void JsonWriter::finish() {
    // Thrown before the final line end is written, so an unclosed document is not ended as if it
    // were complete.
    if (!levels_.empty()) {
        throw std::logic_error("JSON document ended with open objects");
    }
    out_ += "\r\n";
}

}  // namespace koru::analyze
