// The backends that show the screen on a device, made by name at start-up.
// Each is defined in its own file (backend_terminal.cpp; the window in the
// plugin of window_plugin.cpp, which throws FatalError where it is missing).
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace koru {

// graphicsChoice: how the graphics modes are shown ("auto", "braille",
// "sixel", "kitty"; platform/terminal_graphics.h).
std::unique_ptr<Backend> makeTerminalBackend(const std::string& graphicsChoice = "auto");
std::unique_ptr<Backend> makeWindowBackend();

}  // namespace koru
