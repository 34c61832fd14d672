// Scripted runs of the dualfn binary in a fresh folder holding a
// CARD____.DAT and a DATAFILE.DAT: the screens, the sound log and the file
// dualfn leaves behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace koru::test {

using Screen = std::vector<std::string>;  // 25 rows of UTF-8 text

// DATAFILE.DAT bytes for H(s) = N(s)/D(s) without element records; the
// zeros and poles are written as zero pairs (dualfn reads them only to
// write the poles back).
std::string dataFile(const std::vector<double>& numerator, const std::vector<double>& denominator,
                     const std::string& title = "Test function", const std::string& source = "TEST.??C");

class DualfnRun {
public:
    explicit DualfnRun(const std::string& datafile);
    ~DualfnRun();
    DualfnRun(const DualfnRun&) = delete;
    DualfnRun& operator=(const DualfnRun&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string read(const std::string& name) const;  // "<missing>" when absent
    // Runs dualfn with the key script; returns the exit status.
    int run(const std::string& keys);

    const std::vector<Screen>& screens() const { return screens_; }
    const Screen& finalScreen() const { return screens_.back(); }
    const std::vector<std::string>& sounds() const { return sounds_; }
    const std::string& output() const { return output_; }
    // Lines of the DATAFILE.DAT now in the folder, without CR LF.
    std::vector<std::string> datafileLines() const;

private:
    std::filesystem::path dir_;
    std::vector<Screen> screens_;
    std::vector<std::string> sounds_;
    std::string output_;
};

// `length` characters of row `row` from column `column` (both from 1).
std::string cells(const Screen& screen, int row, int column, int length);
// A row with its trailing blanks removed.
std::string trimmedRow(const Screen& screen, int row);

}  // namespace koru::test
