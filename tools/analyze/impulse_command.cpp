// koru-analyze impulse: the response to the unit impulse
// (time_response_command.cpp).
#include "tools/analyze/command_table.h"
#include "tools/analyze/time_response_command.h"

namespace koru::analyze {

void runImpulse(CommandContext& context) { runTimeResponse(TimeResponseKind::impulse, context); }

}  // namespace koru::analyze
