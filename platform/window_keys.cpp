/*
 * Two stateless translators share the keyboard: one checks the modifiers and then switches on the
 * key symbol, the other decodes UTF-8 one character at a time. A press that also types a character
 * gives an empty string in the first, so a caller that feeds both kinds of event gets each key
 * once.
 */
#if KORU_HAVE_SDL2

#include "platform/window_keys.h"

#include "platform/cp437.h"
#include "platform/pc.h"

namespace koru {

namespace {

// The braces build a string of two characters, so the leading zero byte counts in its size; going
// through a C string would lose both. Codes above 127, such as 133, may be negative as char and
// must be read back as uint8_t.
std::string extended(uint8_t scanCode) { return std::string{'\0', char(scanCode)}; }

}  // namespace

std::string keyForKeyPress(SDL_Keycode sym, Uint16 modifiers) {
    if (modifiers & KMOD_ALT) return "";
    const bool ctrl = modifiers & KMOD_CTRL;
    const bool shift = modifiers & KMOD_SHIFT;
    // The letters' key symbols are consecutive, so Ctrl-C gives 'c' - 'a' + 1 = 3. Shift makes no
    // difference here.
    if (ctrl && sym >= SDLK_a && sym <= SDLK_z) return std::string(1, char(sym - SDLK_a + 1));
    // F1 gives 59 and F10 gives 68. F11 and F12 do not continue this run, so they have their own
    // cases below.
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return extended(uint8_t(59 + (sym - SDLK_F1)));
    // Without Num Lock the keypad's digits are its cursor keys.
    const bool keypadMoves = !(modifiers & KMOD_NUM);
    switch (sym) {
    case SDLK_UP: return keys::kUp;
    case SDLK_DOWN: return keys::kDown;
    case SDLK_LEFT: return keys::kLeft;
    case SDLK_RIGHT: return keys::kRight;
    case SDLK_PAGEUP: return keys::kPgUp;
    case SDLK_PAGEDOWN: return keys::kPgDn;
    case SDLK_HOME: return keys::kHome;
    case SDLK_END: return keys::kEnd;
    case SDLK_INSERT: return extended(82);
    case SDLK_DELETE: return extended(83);
    case SDLK_F11: return extended(133);
    case SDLK_F12: return extended(134);
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return keys::kEnter;
    case SDLK_ESCAPE: return keys::kEsc;
    case SDLK_BACKSPACE: return keys::kBackspace;
    case SDLK_TAB: return shift ? extended(15) : keys::kTab;
    case SDLK_KP_8: return keypadMoves ? keys::kUp : "";
    case SDLK_KP_2: return keypadMoves ? keys::kDown : "";
    case SDLK_KP_4: return keypadMoves ? keys::kLeft : "";
    case SDLK_KP_6: return keypadMoves ? keys::kRight : "";
    case SDLK_KP_9: return keypadMoves ? keys::kPgUp : "";
    case SDLK_KP_3: return keypadMoves ? keys::kPgDn : "";
    case SDLK_KP_7: return keypadMoves ? keys::kHome : "";
    case SDLK_KP_1: return keypadMoves ? keys::kEnd : "";
    case SDLK_KP_0: return keypadMoves ? extended(82) : "";
    case SDLK_KP_PERIOD: return keypadMoves ? extended(83) : "";
    default: return "";
    }
}

std::vector<std::string> keysForText(std::string_view utf8) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = uint8_t(utf8[i]);
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // stray continuation byte matches no pattern and gives 0.
        int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + size_t(length) > utf8.size()) {
            ++i;  // malformed: skipped
            continue;
        }
        // The shifted mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two, three
        // or four bytes. For C3 A9 this leaves 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
        char32_t code = length == 1 ? b : char32_t(b & (0x7F >> length));
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            auto c = uint8_t(utf8[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (c & 0x3F);
        }
        // After a bad continuation byte only the lead byte is dropped, so a character starting
        // inside the broken sequence is still read: C3 41 gives "A".
        i += valid ? size_t(length) : 1;
        if (!valid) continue;
        // Printable ASCII is itself; beyond it only the characters that
        // code page 437 shows above 127 (a smiley typed would otherwise
        // arrive as Ctrl-A).
        if (code >= 0x20 && code < 0x7F) {
            out.emplace_back(1, char(code));
        } else if (code >= 0x80) {
            std::optional<uint8_t> byte = unicodeToCp437(code);
            if (byte && *byte >= 0x80) out.emplace_back(1, char(*byte));
        }
    }
    return out;
}

}  // namespace koru

#endif  // KORU_HAVE_SDL2
