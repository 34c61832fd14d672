// What step and impulse share: the time axis of the options, the response
// and its writers.
#pragma once

#include "analysis/time_response.h"
#include "tools/analyze/command_context.h"

namespace koru::analyze {

// The response of the input for --to (in the shown time unit), --points and
// --settle; --from is a usage error (the responses start at t = 0).
void runTimeResponse(TimeResponseKind kind, CommandContext& context);

}  // namespace koru::analyze
