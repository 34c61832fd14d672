// Text from a file or a command line made fit for a message: a control
// character (below 32, or 127) is shown as \xNN, so that a message quoting
// a malformed item names the byte and never sends a terminal control
// sequence (ESC [ 2 J ...) to the terminal it is written to.
#pragma once

#include <string>
#include <string_view>

namespace koru {

std::string printableText(std::string_view text);

}  // namespace koru
