// Text from a file or a command line made fit for a message: a control
// character (below 32, or 127), a byte that is no part of a UTF-8
// character and a C1 control (U+0080 ... U+009F) are shown as \xNN per
// byte, so that a message quoting
// a malformed item names the byte and never sends a terminal control
// sequence (ESC [ 2 J ...) to the terminal it is written to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace koru {

std::string printableText(std::string_view text);

// printableText cut to at most `limit` characters: a longer text keeps its
// start and its end (where a path has its file name) around "...", so that
// a huge item (a 10 MB data path) gives a message of one line.
std::string shortItem(std::string_view text, size_t limit = 80);

// At most `width` characters of `text` around `position`, for a line with
// a caret under the place: control characters shown as "?" (one column
// each), "..." where the text was cut (the place kept 60 % of the way in).
// `column` receives the place's column in the piece.
std::string textAroundPlace(std::string_view text, size_t position, size_t width, size_t& column);

// The position of the first control character (below 32, or 127) of
// `text`; npos when there is none.
size_t firstControlCharacter(std::string_view text);

// A window or terminal title from a text of the programs (code page 437):
// control characters dropped, the other bytes as Unicode (UTF-8), so that
// no byte reaches the terminal as a 7- or 8-bit control code; at most
// `limit` characters.
std::string printableTitle(std::string_view cp437, size_t limit = 120);

}  // namespace koru
