/*
 * Gives the import tests independent ways to get one response. A netlist text is parsed and
 * imported in memory, and its H(s) then comes either from a dense solve of the matrix system or
 * from the quotient of the two polynomials. For ngspice, the circuit is imported again, its copy
 * gets a control block that writes data columns, and the rows read back become complex points. The
 * importer program itself runs through the shell, with its output caught in a temporary file.
 */
#include "import_support.h"

#include "support/ngspice_run.h"
#include "tools/import/spice_copy.h"

#include <Eigen/Dense>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace koru::test {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ImportedCircuit importText(const std::string& text, const std::string& output,
                           std::optional<double> normalizeHz, const std::string& label,
                           const std::string& folder) {
    ImportOptions options;
    if (!parseOutputNodes(output, options)) throw std::runtime_error("bad output " + output);
    options.normalizeHz = normalizeHz;
    options.sourceFile = label;
    return importNetlist(parseNetlist(text, label, folder), options);
}

// Rows and columns of the system count from 1 and Eigen's from 0, hence the shifts by one. Index 0
// stands for the reference node, which has no unknown and contributes 0 V.
std::complex<double> solveResponse(const MnaSystem& m, int plus, int minus, std::complex<double> s) {
    const int n = m.size;
    Eigen::MatrixXcd y(n, n);
    Eigen::VectorXcd b(n);
    for (int i = 1; i <= n; ++i) {
        b(i - 1) = m.excitation[static_cast<size_t>(i)];
        for (int j = 1; j <= n; ++j) y(i - 1, j - 1) = m.gAt(i, j) + s * m.cAt(i, j);
    }
    const Eigen::VectorXcd x = y.partialPivLu().solve(b);
    return (plus > 0 ? x(plus - 1) : 0.0) - (minus > 0 ? x(minus - 1) : 0.0);
}

std::complex<double> functionResponse(const NetworkFunction& nf, std::complex<double> s) {
    auto poly = [&](const std::vector<double>& c) {
        std::complex<double> v = 0;
        // Horner's scheme from the highest power down, with c[0] the constant term: {1, 2, 3} at s
        // = 2 gives 3, then 8, then 17.
        for (size_t k = c.size(); k-- > 0;) v = v * s + c[k];
        return v;
    };
    return poly(nf.numerator) / poly(nf.denominator);
}

std::string runImport(const std::string& dir, const std::string& arguments, int* status) {
    const fs::path out = fs::path(dir) / ".import-output";
    const std::string command =
        "cd '" + dir + "' && '" KORU_IMPORT "' " + arguments + " > '" + out.string() + "' 2>&1";
    const int s = std::system(command.c_str());
    *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    const std::string text = readFile(out.string());
    std::error_code ignored;
    fs::remove(out, ignored);
    return text;
}

std::string ngspiceNetlist(const Netlist& net, const std::string& plus, const std::string& minus,
                           double fromHz, double toHz, int perDecade) {
    // koru-import's own ngspice copy of the circuit, its .print line and
    // .end replaced by a block that writes the output's real and imaginary
    // parts.
    ImportOptions options;
    options.outputPlus = plus;
    options.outputMinus = minus;
    const ImportedCircuit circuit = importNetlist(net, options);
    std::string copy = spiceCopy(net, circuit, options, SpiceSweep{fromHz, toHz, perDecade});
    // The + 1 keeps the newline before .print, so .control starts on its own line.
    copy = copy.substr(0, copy.find("\n.print ac ") + 1);
    const std::string probe = minus == "0" ? "v(" + plus + ")" : "v(" + plus + "," + minus + ")";
    // wr_singlescale writes the frequency once per row, giving the columns frequency, real,
    // imaginary that runNgspice picks by position.
    return copy + ".control\n"
                  "set wr_singlescale\n"
                  "option numdgt=15\n"
                  "run\n"
                  "wrdata spice.out " + probe + "\n"
                  ".endc\n"
                  ".end\n";
}

std::vector<SpicePoint> runNgspice(const std::string& netlist, std::string* log) {
    std::vector<SpicePoint> points;
    for (const std::vector<double>& row : runNgspiceRows(netlist, log))
        if (row.size() >= 3) points.push_back({row[0], {row[1], row[2]}});
    return points;
}

}  // namespace koru::test
