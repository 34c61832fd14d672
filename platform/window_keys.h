// The keys of the window in the PC's key codes (platform/pc.h keys::), the
// same codes the terminal delivers: one character, or a zero byte followed
// by the PC's scan code for an extended key.
//
// Two kinds of SDL event make keys:
//  - a key press (SDL_KEYDOWN, also its repeats) for the keys that type no
//    character: arrows, Home, End, PgUp, PgDn, Insert, Delete, F1..F12,
//    Enter (both), Esc, Backspace, Tab and Shift-Tab (the PC's back-tab),
//    the keypad's cursor keys while Num Lock is off, and Ctrl with a letter
//    (control codes 1..26; Ctrl-C is 3, which the backend takes as an
//    interrupt, as the terminal does);
//  - typed text (SDL_TEXTINPUT, UTF-8) for the printable characters, with
//    their case and whatever the keyboard layout makes of them: each
//    character that code page 437 has becomes its byte, others are dropped.
// Keys with Alt, and presses of printable keys (their character comes as
// text), make no key here.
//
// Built only with SDL2 (KORU_HAVE_SDL2).
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

namespace koru {

// The key of a key press; "" when the press makes no key (see above).
std::string keyForKeyPress(SDL_Keycode sym, Uint16 modifiers);

// The keys of typed text, one per character.
std::vector<std::string> keysForText(std::string_view utf8);

}  // namespace koru
