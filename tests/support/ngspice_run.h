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

// A transient analysis of `deck` (a netlist without its .end line, its
// input already a step) from 0 to `to` in 20000 steps at tight tolerances
// (reltol 1E-7, Gear of order 2): rows (t, v(node)).
std::vector<std::vector<double>> runNgspiceTransient(const std::string& deck, double to, const std::string& node,
                                                     std::string* log);

// The second column of rows (t, y) at t, linearly interpolated between the
// rows around it; `from` carries the search from one ascending t to the next.
double interpolatedRow(const std::vector<std::vector<double>>& rows, double t, size_t& from);

}  // namespace koru::test
