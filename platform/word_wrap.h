// Words of a text laid out in lines of at most `width` characters (a word
// longer than a line is cut), for messages on a screen and help texts.
#pragma once

#include <string>
#include <vector>

namespace koru {

std::vector<std::string> wrapWords(const std::string& text, int width);

}  // namespace koru
