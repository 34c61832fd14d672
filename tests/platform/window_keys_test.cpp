// The window's key presses and typed text as the PC's key codes: the same
// codes the terminal delivers.
#if KORU_HAVE_SDL2

#include "platform/window_keys.h"

#include <gtest/gtest.h>

#include "platform/key_script.h"
#include "platform/pc.h"

namespace koru {
namespace {

TEST(WindowKeys, KeyPressesGiveThePcCodes) {
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        std::string key;
    };
    const std::string none;
    const Case cases[] = {
        {SDLK_UP, KMOD_NONE, keys::kUp},         {SDLK_DOWN, KMOD_NONE, keys::kDown},
        {SDLK_LEFT, KMOD_NONE, keys::kLeft},     {SDLK_RIGHT, KMOD_NONE, keys::kRight},
        {SDLK_PAGEUP, KMOD_NONE, keys::kPgUp},   {SDLK_PAGEDOWN, KMOD_NONE, keys::kPgDn},
        {SDLK_HOME, KMOD_NONE, keys::kHome},     {SDLK_END, KMOD_NONE, keys::kEnd},
        {SDLK_F1, KMOD_NONE, keys::kF1},         {SDLK_F2, KMOD_NONE, keys::kF2},
        {SDLK_F10, KMOD_NONE, keyCodeForName("F10")},
        {SDLK_INSERT, KMOD_NONE, keyCodeForName("Ins")},
        {SDLK_DELETE, KMOD_NONE, keyCodeForName("Del")},
        {SDLK_RETURN, KMOD_NONE, keys::kEnter},  {SDLK_KP_ENTER, KMOD_NUM, keys::kEnter},
        {SDLK_ESCAPE, KMOD_NONE, keys::kEsc},    {SDLK_BACKSPACE, KMOD_NONE, keys::kBackspace},
        {SDLK_TAB, KMOD_NONE, keys::kTab},       {SDLK_TAB, KMOD_LSHIFT, std::string{"\0\x0f", 2}},
        {SDLK_UP, KMOD_LSHIFT, keys::kUp},  // a modifier does not change a cursor key
        {SDLK_c, KMOD_LCTRL, "\x03"},           {SDLK_a, KMOD_RCTRL, "\x01"},
        // The keypad: cursor keys without Num Lock, digits (as text) with it.
        {SDLK_KP_8, KMOD_NONE, keys::kUp},       {SDLK_KP_3, KMOD_NONE, keys::kPgDn},
        {SDLK_KP_8, KMOD_NUM, none},
        // Printable keys type their character as text, not here; Alt makes no key.
        {SDLK_a, KMOD_NONE, none},              {SDLK_a, KMOD_LSHIFT, none},
        {SDLK_SPACE, KMOD_NONE, none},          {SDLK_x, KMOD_LALT, none},
        {SDLK_LSHIFT, KMOD_LSHIFT, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyForKeyPress(c.sym, c.mod), c.key) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    // The function keys F1 .. F10 are scan codes 59 .. 68, as in a key script.
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(keyForKeyPress(SDLK_F1 + n - 1, KMOD_NONE), keyCodeForName("F" + std::to_string(n))) << n;
}

TEST(WindowKeys, TypedTextGivesOneKeyPerCharacterInCodePage437) {
    using V = std::vector<std::string>;
    EXPECT_EQ(keysForText("aB 1."), (V{"a", "B", " ", "1", "."}));
    EXPECT_EQ(keysForText("\xC3\xA9"), (V{"\x82"}));          // e acute
    EXPECT_EQ(keysForText("\xC2\xB0"), (V{"\xF8"}));          // degree sign
    EXPECT_EQ(keysForText("\xE2\x82\xAC" "x"), (V{"x"}));     // the euro sign is not in code page 437
    EXPECT_EQ(keysForText("\xE2\x98\xBA"), V{});              // the smiley's picture is no Ctrl-A
    EXPECT_EQ(keysForText("\xC3" "a"), (V{"a"}));             // malformed: dropped
}

}  // namespace
}  // namespace koru

#endif  // KORU_HAVE_SDL2
