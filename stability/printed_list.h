// loopcheck's "Print List of Values": the frequency response list of the
// screen (stability/response_list.h) as an ESC/P text printout, after the
// printer prompt of the list printouts. No page breaks; once started it runs
// to its end. The lines are those of the screen list, each ended by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/network_function.h"
#include "platform/pc.h"
#include "stability/response.h"

namespace koru {

// The text of the printout after the 27, 65, 13, 10 preamble: the heading
// ("*** STABILITY ***" at column 30, "File:" and "Title: ", rules of 80
// characters 196, the column heading), one line per grid point and a
// closing rule. Fills the points of `table`.
std::string printedResponseList(const NetworkFunction& fn, const std::vector<float>& grid,
                                ResponseTable& table, std::string_view frequencyLabel);

// Prompt, channel set-up and printout; returns to the caller after Esc at
// the prompt or a printer that cannot be opened with nothing sent.
void printResponseList(Pc& pc, const NetworkFunction& fn, const std::vector<float>& grid,
                       ResponseTable& table, std::string_view frequencyLabel);

}  // namespace koru
