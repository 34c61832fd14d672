// Scripted runs of the dualfn binary in a fresh folder holding a
// CARD____.DAT and a DATAFILE.DAT: the screens, the sound log and the file
// dualfn leaves behind.
#pragma once

#include "support/program_run.h"
#include <string>
#include <vector>

namespace koru::test {


// DATAFILE.DAT bytes for H(s) = N(s)/D(s) without element records; the
// zeros and poles are written as zero pairs (dualfn reads them only to
// write the poles back).
std::string dataFile(const std::vector<double>& numerator, const std::vector<double>& denominator,
                     const std::string& title = "Test function", const std::string& source = "TEST.??C");

class DualfnRun : public ProgramRun {
public:
    // A fresh folder with a CGA CARD____.DAT and the given DATAFILE.DAT.
    explicit DualfnRun(const std::string& datafile);
    // Lines of the DATAFILE.DAT now in the folder, without CR LF.
    std::vector<std::string> datafileLines() const { return lines("DATAFILE.DAT"); }
};


}  // namespace koru::test
