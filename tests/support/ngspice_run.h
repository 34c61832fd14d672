// ngspice in batch mode for the tests that check against it.
#pragma once

#include <string>
#include <vector>

namespace koru::test {

// True when an ngspice program is on the search path.
bool haveNgspice();

// Runs `ngspice -b` on the netlist in a fresh temporary folder and reads
// back the file spice.out that its control block writes (wrdata): one row
// of numbers per line. Empty when ngspice wrote none (its log is in `log`).
std::vector<std::vector<double>> runNgspiceRows(const std::string& netlist, std::string* log);

}  // namespace koru::test
