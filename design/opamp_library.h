// The text of examples/opamp.lib (built in), which the designer's netlists
// include and which it writes beside them.
#pragma once

namespace koru::design {

extern const char* const kOpampLibrary;

}  // namespace koru::design
