// Code page 437, the PC's character set, and its mapping to Unicode.
//
// Bytes 1..31 and 127 are the graphic symbols the PC shows for them (faces,
// card suits, arrows 24..27, ...); byte 0 shows as a blank. Bytes 128..255
// are the accented letters, box drawing, block and Greek/math characters
// (degree sign at 248).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

// Unicode code point shown for a code page 437 byte.
char32_t cp437ToUnicode(uint8_t byte);

// The byte whose picture is the code point; nullopt when code page 437 has
// no such character. Printable ASCII maps to itself.
std::optional<uint8_t> unicodeToCp437(char32_t codePoint);

// UTF-8 encoding of one code point and of a whole code page 437 string.
void appendUtf8(std::string& out, char32_t codePoint);
std::string cp437ToUtf8(std::string_view cp437);

// Decodes UTF-8 text into code page 437 bytes; characters that code page 437
// lacks (and malformed bytes) become '?'.
std::string utf8ToCp437(std::string_view utf8);

}  // namespace koru
