// How the terminal shows the graphics modes: as braille dots in its own
// characters (every terminal), or as the true pixels through the sixel or
// the kitty graphics protocol.
//
// The choice: --terminal-graphics, else KORU_TERMINAL_GRAPHICS, else asked
// of the terminal at start. The question is a kitty graphics query followed
// by the primary device attributes request (DA1), which every terminal
// answers; the kitty answer comes before it, and attribute 4 in the DA1
// answer means sixel. A terminal that does not answer within the timeout
// gets what its environment suggests (TERM, TERM_PROGRAM and the like), and
// braille when nothing does; no answer never holds the program up longer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

enum class TerminalGraphics { Braille, Sixel, Kitty };

// "braille", "sixel", "kitty"; nullopt for "auto" and for any other name
// (valid is false then).
std::optional<TerminalGraphics> terminalGraphicsNamed(std::string_view name, bool* valid = nullptr);
const char* terminalGraphicsName(TerminalGraphics g);

// The question sent to the terminal.
extern const char kTerminalGraphicsQuery[];
// How long the answer is awaited.
inline constexpr int kTerminalGraphicsTimeoutMs = 80;

// What the bytes read so far say. `rest` holds the bytes that are no part
// of an answer (keys typed meanwhile), for the key decoder.
struct GraphicsAnswer {
    bool complete = false;  // the DA1 answer has come
    bool kitty = false;
    bool sixel = false;
    std::string rest;
};
GraphicsAnswer readGraphicsAnswer(std::string_view bytes);

// The guess from the environment of a terminal that did not answer.
TerminalGraphics graphicsFromEnvironment(const std::function<const char*(const char*)>& getenv);

}  // namespace koru
