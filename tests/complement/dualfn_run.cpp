/*
 * Builds the bytes of a DATAFILE.DAT from polynomial coefficients and sets up a folder with the
 * input files for a scripted dualfn run.
 */
#include "dualfn_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/number_format.h"

namespace koru::test {

namespace fs = std::filesystem;


std::string dataFile(const std::vector<double>& numerator, const std::vector<double>& denominator,
                     const std::string& title, const std::string& source) {
    // Coefficients run from the constant term up, so the degree is the size less one and neither
    // list may be empty.
    const int n = static_cast<int>(numerator.size()) - 1;
    const int m = static_cast<int>(denominator.size()) - 1;
    std::string f = "0,0\r\n\"" + title + "\",\"" + source + "\"\r\n";
    for (int i = 1; i <= 50; ++i) {
        double v = 0;
        if (i == 6) v = std::max(n, m);
        if (i == 8) v = n;
        if (i == 9) v = m;
        if (i == 7) v = 7.5;  // an entry nothing interprets
        // Block entries are written in single precision, the coefficients below in double.
        f += fileSingle(float(v)) + "\r\n";
    }
    for (double c : numerator) f += fileDouble(c) + "\r\n";
    for (double c : denominator) f += fileDouble(c) + "\r\n";
    // One pair for each of the n zeros and m poles.
    for (int i = 0; i < n + m; ++i) f += "0,0\r\n";
    return f;
}

DualfnRun::DualfnRun(const std::string& datafile) : ProgramRun("dualfn") {
    write("CARD____.DAT", "2,1,1,\"\"\r\n");
    write("DATAFILE.DAT", datafile);
}

}  // namespace koru::test
