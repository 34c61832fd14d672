// For the window backend's tests: asks a window on an X display to close,
// as a window manager's close button does (a WM_DELETE_WINDOW message), and
// finds a top-level window by its name. libX11 is loaded at run time, so
// the tests need no link to it.
#pragma once

#include <string>

namespace koru::testing_x11 {

// False with a reason when the display or libX11 is not there.
bool askWindowToClose(const std::string& display, unsigned long window, std::string* error);

// The first mapped top-level window of that name; 0 when there is none.
unsigned long findWindowNamed(const std::string& display, const std::string& name);

}  // namespace koru::testing_x11
