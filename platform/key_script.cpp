/*
 * Translates between key names, key codes and scripts of key presses. parseKeyScript makes one
 * pass over the text, skipping blanks and comment lines, and turns each token into items: a string
 * gives one item per character, a name is looked up in the key table, and snap gives an item
 * without a key. The first bad token ends the parse with an exception, so a caller gets the
 * complete list or none. keyName goes the opposite way through the same table.
 */
#include "platform/key_script.h"

#include <cctype>

#include "platform/cp437.h"
#include "platform/printable.h"
#include "platform/text_case.h"

namespace koru {

namespace {

struct NamedKey {
    const char* name;
    // A std::string because extended codes begin with a zero byte. Their table entries pass the
    // length 2, since a plain literal would end at that zero and give an empty code.
    std::string code;
};

const std::vector<NamedKey>& namedKeys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<NamedKey> table = {
        {"Enter", "\r"},
        {"Esc", "\x1b"},
        {"Up", std::string("\0H", 2)},
        {"Down", std::string("\0P", 2)},
        {"Left", std::string("\0K", 2)},
        {"Right", std::string("\0M", 2)},
        {"PgUp", std::string("\0I", 2)},
        {"PgDn", std::string("\0Q", 2)},
        {"Home", std::string("\0G", 2)},
        {"End", std::string("\0O", 2)},
        {"Ins", std::string("\0R", 2)},
        {"Del", std::string("\0S", 2)},
        {"Backspace", "\b"},
        {"Tab", "\t"},
        {"Space", " "},
        {"F1", std::string("\0;", 2)},
        {"F2", std::string("\0<", 2)},
        {"F3", std::string("\0=", 2)},
        {"F4", std::string("\0>", 2)},
        {"F5", std::string("\0?", 2)},
        {"F6", std::string("\0@", 2)},
        {"F7", std::string("\0A", 2)},
        {"F8", std::string("\0B", 2)},
        {"F9", std::string("\0C", 2)},
        {"F10", std::string("\0D", 2)},
    };
    return table;
}

}  // namespace

std::string keyCodeForName(std::string_view name) {
    for (const auto& k : namedKeys())
        if (equalsNoCase(name, k.name)) return k.code;
    return "";
}

std::string keyName(const std::string& code) {
    // The table comes first so that "\r" is called Enter and not Ctrl-M. A space is left out and
    // comes back as the character itself, as other typed text does.
    for (const auto& k : namedKeys())
        if (code == k.code && code != " ") return k.name;
    if (code.size() == 2 && code[0] == '\0') return "scan code " + std::to_string(uint8_t(code[1]));
    // Control codes map to the letter 64 places higher: code 3 gives 67, hence Ctrl-C.
    if (code.size() == 1 && uint8_t(code[0]) < 32) return "Ctrl-" + std::string(1, char(code[0] + 64));
    return cp437ToUtf8(code);
}

std::vector<ScriptItem> parseKeyScript(std::string_view s, const std::string& origin) {
    std::vector<ScriptItem> items;
    size_t i = 0;
    int line = 1;
    size_t lineStart = 0;
    // One line break anywhere is enough: it switches messages from a position to line and column,
    // and makes # at the start of a line a comment. Without a line break # is part of an ordinary
    // token.
    const bool multiLine = s.find('\n') != std::string_view::npos;
    // Uses the current line and lineStart, so it must be called before the loop moves past the
    // line that holds at. Tokens do not span lines, which keeps this true for tokenStart.
    auto where = [&](size_t at) {
        std::string w = origin;
        if (multiLine) w += " line " + std::to_string(line) + " column " + std::to_string(at - lineStart + 1);
        else w += " position " + std::to_string(at + 1);
        return w;
    };
    while (i < s.size()) {
        char c = s[i];
        // Must come before the isspace test, which also accepts a line break and would skip it
        // without counting the line.
        if (c == '\n') {
            ++i;
            ++line;
            lineStart = i;
            continue;
        }
        if (std::isspace(uint8_t(c))) {
            ++i;
            continue;
        }
        if (c == '#' && multiLine && (i == lineStart)) {
            // A comment line in a key file.
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        const size_t tokenStart = i;
        bool busy = false;
        if (c == '~') {
            busy = true;
            ++i;
            // Besides refusing a lone ~, this makes sure that s[i] below exists.
            if (i >= s.size() || std::isspace(uint8_t(s[i])))
                throw KeyScriptError(where(tokenStart) + ": '~' must stand directly before a key name or a string");
        }
        if (s[i] == '"') {
            ++i;
            std::string text;
            bool closed = false;
            while (i < s.size()) {
                char ch = s[i];
                if (ch == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
                    text.push_back(s[i + 1]);
                    i += 2;
                    continue;
                }
                if (ch == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // Leaves closed false, so a forgotten quote is reported at the line where the
                // string began instead of swallowing the lines after it.
                if (ch == '\n') break;
                text.push_back(ch);
                ++i;
            }
            if (!closed) throw KeyScriptError(where(tokenStart) + ": string not closed with '\"'");
            if (i < s.size() && !std::isspace(uint8_t(s[i])))
                throw KeyScriptError(where(i) + ": a blank must follow the string ending there");
            // The text is converted as a whole because one character can take several UTF-8 bytes
            // but is one key. The busy mark goes to each character: ~"ab" gives two busy items.
            for (char b : utf8ToCp437(text)) items.push_back({ScriptItem::Kind::Key, std::string(1, b), busy});
            continue;
        }
        size_t end = i;
        while (end < s.size() && !std::isspace(uint8_t(s[end]))) ++end;
        std::string_view token = s.substr(i, end - i);
        if (equalsNoCase(token, "snap")) {
            if (busy) throw KeyScriptError(where(tokenStart) + ": '~' cannot go before snap");
            items.push_back({ScriptItem::Kind::Snap, "", false});
        } else {
            std::string code = keyCodeForName(token);
            // No key in the table has an empty code, so empty can only mean an unknown name.
            if (code.empty())
                throw KeyScriptError(where(tokenStart) + ": unknown key '" + printableText(token) +
                                     "' (key names: Enter Esc Up Down Left Right PgUp PgDn Home End Ins Del "
                                     "Backspace Tab Space F1..F10; text in double quotes; snap)");
            items.push_back({ScriptItem::Kind::Key, code, busy});
        }
        i = end;
    }
    return items;
}

}  // namespace koru
