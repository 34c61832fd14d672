/*
 * Gathers characters into a word and moves it to the current line at each space and once more at
 * the end, so runs of spaces collapse to one. A newline is an ordinary character here.
 */
#include "platform/word_wrap.h"

namespace koru {

std::vector<std::string> wrapWords(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        if (!line.empty() && int(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        // Without the width > 0 test a zero width would loop forever, since erasing no characters
        // never shortens the word. Each word then gets its own line.
        while (int(word.size()) > width && width > 0) {  // a word longer than the line
            if (!line.empty()) lines.push_back(line), line.clear();
            lines.push_back(word.substr(0, size_t(width)));
            word.erase(0, size_t(width));
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ')
            flushWord();
        else
            word += c;
    }
    flushWord();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace koru
