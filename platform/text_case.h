// Upper case, lower case and case-blind comparison of the suite's texts:
// DOS names, key names, element names and codes, netlist words, option
// values. Only the ASCII letters a ... z and A ... Z change; every other
// byte (code page 437 letters included) is left as it is, whatever the
// locale.
#pragma once

#include <string>
#include <string_view>

namespace koru {

char upperCase(char c);
char lowerCase(char c);
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);

bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace koru
