// JSON output of koru-analyze: one object, written as a stream of calls.
// Objects and arrays are indented by two blanks; an object or array marked
// compact (the points of a sweep) is written on one line, so a long sweep
// stays one record per line. Lines end with CR LF like every file the suite
// writes. Numbers are the shortest digits that read back to the double; a
// NaN or an infinity is written as null (the computation notes why).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koru::analyze {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& beginObject(bool compact = false);
    JsonWriter& endObject();
    JsonWriter& beginArray(bool compact = false);
    JsonWriter& endArray();
    // The name of the next member of the current object.
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(double number);
    JsonWriter& value(const std::optional<double>& number);
    JsonWriter& value(int number) { return integer(number); }
    JsonWriter& value(bool flag) { return boolean(flag); }
    JsonWriter& integer(long long number);
    JsonWriter& boolean(bool flag);
    JsonWriter& null();

    // Shorthands for a member: key(name).value(v).
    template <class T>
    JsonWriter& member(std::string_view name, const T& v) {
        key(name);
        return value(v);
    }

    // Ends the document with a line end; every object and array must be
    // closed.
    void finish();

private:
    struct Level {
        bool compact;
        bool empty = true;
    };
    void beforeValue();
    JsonWriter& close(char bracket);
    void newline();
    std::string& out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

// A JSON string literal with its quotes.
std::string jsonString(std::string_view text);

}  // namespace koru::analyze
