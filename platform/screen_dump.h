// The screen as text, for --screen-text: one line per row, code page 437
// shown as UTF-8; in a graphics mode the text layer.
#pragma once

#include <string>

#include "platform/display.h"

namespace koru {

// Every row of the screen, each ended by "\n" (all columns, blanks kept).
std::string screenText(const Display& display);

// The line that follows every screen in a text dump.
inline constexpr const char* kScreenSeparator = "\f\n";

}  // namespace koru
