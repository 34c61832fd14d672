/*
 * Runs a netlist through ngspice in a temporary folder and turns the data file it leaves into rows
 * of numbers. The transient helper only completes the deck with analysis and control lines, then
 * hands it to the row reader. Its rows can go to the interpolator, whose position the caller keeps
 * between lookups.
 */
#include "support/ngspice_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace koru::test {

namespace fs = std::filesystem;

bool haveNgspice() { return std::system("command -v ngspice > /dev/null 2>&1") == 0; }

std::vector<std::vector<double>> runNgspiceRows(const std::string& netlist, std::string* log) {
    char pattern[] = "/tmp/koru-ngspice-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return {};
    const fs::path dir(made);
    {
        // The temporary stream closes at the end of this statement, so the netlist is flushed
        // before ngspice opens it.
        std::ofstream(dir / "circuit.cir") << netlist;
    }
    const std::string command = "cd '" + dir.string() + "' && ngspice -b circuit.cir > ngspice.log 2>&1";
    // ngspice's exit status in batch mode with a .control block says
    // nothing about the analysis (it ends non-zero for want of a .print
    // line); the data file is the proof.
    const int status = std::system(command.c_str());
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    if (log) *log = "exit status " + std::to_string(status) + "\n" + slurp(dir / "ngspice.log");
    std::vector<std::vector<double>> rows;
    // A missing spice.out reads as an empty string and so gives no rows.
    std::istringstream in(slurp(dir / "spice.out"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<double> row;
        double v = 0;
        while (fields >> v) row.push_back(v);
        if (!row.empty()) rows.push_back(std::move(row));
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return rows;
}

std::vector<std::vector<double>> runNgspiceTransient(const std::string& deck, double to, const std::string& node,
                                                     std::string* log) {
    char tran[200];
    // The deck is joined directly to this line, so it must end with a newline.
    std::snprintf(tran, sizeof tran, ".tran %.17g %.17g 0 %.17g\n", to / 20000, to, to / 20000);
    return runNgspiceRows(deck + tran +
                              ".options reltol=1e-7 abstol=1e-15 vntol=1e-12 method=gear maxord=2\n"
                              ".control\nset wr_singlescale\noption numdgt=15\nrun\nwrdata spice.out v(" +
                              node + ")\n.endc\n.end\n",
                          log);
}

// Needs at least two rows of two columns. The bound keeps from + 1 valid, so a t past the last row
// extrapolates the final segment.
double interpolatedRow(const std::vector<std::vector<double>>& rows, double t, size_t& from) {
    while (from + 2 < rows.size() && rows[from + 1][0] < t) ++from;
    const double t0 = rows[from][0], t1 = rows[from + 1][0];
    // Rows (1, 10) and (3, 20) give 15 at t = 2; equal times return the left value instead of
    // dividing by zero.
    return t1 > t0 ? rows[from][1] + (rows[from + 1][1] - rows[from][1]) * (t - t0) / (t1 - t0) : rows[from][1];
}

}  // namespace koru::test
