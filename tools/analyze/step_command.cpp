// koru-analyze step: the response to the unit step, with its step
// information (time_response_command.cpp).
#include "tools/analyze/command_table.h"
#include "tools/analyze/time_response_command.h"

namespace koru::analyze {

void runStep(CommandContext& context) { runTimeResponse(TimeResponseKind::step, context); }

}  // namespace koru::analyze
