// Key scripts: the keys of a scripted run (--keys, --keys-file).
//
// A script is whitespace-separated tokens:
//   Enter Esc Up Down Left Right PgUp PgDn Home End Ins Del Backspace Tab
//   Space F1 ... F10      a key (names without regard to case)
//   "text"                the characters of text typed one by one (UTF-8,
//                         shown as code page 437; \" and \\ inside)
//   snap                  append the screen to the text dump
// A key or a string prefixed with ~ is pressed while the program is busy:
// a check for a pending key gets it as well as a wait (see ScriptedKeys).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace koru {

struct ScriptItem {
    enum class Kind { Key, Snap };
    Kind kind = Kind::Key;
    std::string key;    // key code as platform/pc.h keys:: (Kind::Key)
    bool busy = false;  // pressed while busy (~)
    bool operator==(const ScriptItem&) const = default;
};

struct KeyScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses a script; throws KeyScriptError naming the bad token and its
// position (character offset from 1, and the line when the script has
// several). origin names the source in the message ("--keys", a file name).
std::vector<ScriptItem> parseKeyScript(std::string_view script, const std::string& origin = "--keys");

// The key code of a key name ("PgUp" -> "\0I"); "" when unknown.
std::string keyCodeForName(std::string_view name);

// A readable name of a key code, for messages and logs ("Enter", "F1", "x").
std::string keyName(const std::string& keyCode);

}  // namespace koru
