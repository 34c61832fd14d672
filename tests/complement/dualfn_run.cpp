#include "dualfn_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/number_format.h"

namespace koru::test {

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> codePoints(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::string dataFile(const std::vector<double>& numerator, const std::vector<double>& denominator,
                     const std::string& title, const std::string& source) {
    const int n = static_cast<int>(numerator.size()) - 1;
    const int m = static_cast<int>(denominator.size()) - 1;
    std::string f = "0,0\r\n\"" + title + "\",\"" + source + "\"\r\n";
    for (int i = 1; i <= 50; ++i) {
        double v = 0;
        if (i == 6) v = std::max(n, m);
        if (i == 8) v = n;
        if (i == 9) v = m;
        if (i == 7) v = 7.5;  // an entry nothing interprets
        f += fileSingle(float(v)) + "\r\n";
    }
    for (double c : numerator) f += fileDouble(c) + "\r\n";
    for (double c : denominator) f += fileDouble(c) + "\r\n";
    for (int i = 0; i < n + m; ++i) f += "0,0\r\n";
    return f;
}

DualfnRun::DualfnRun(const std::string& datafile) {
    std::string pattern = (fs::temp_directory_path() / "dualfn_test_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    dir_ = made ? fs::path(made) : fs::path(pattern);
    std::ofstream(dir_ / "CARD____.DAT", std::ios::binary) << "2,1,1,\"\"\r\n";
    std::ofstream(dir_ / "DATAFILE.DAT", std::ios::binary) << datafile;
}

DualfnRun::~DualfnRun() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string DualfnRun::read(const std::string& name) const { return slurp(dir_ / name); }

std::vector<std::string> DualfnRun::datafileLines() const { return splitLines(read("DATAFILE.DAT")); }

int DualfnRun::run(const std::string& keys) {
    std::ofstream(dir_ / "keys.txt", std::ios::binary) << keys;
    fs::remove(dir_ / "screen.txt");
    fs::remove(dir_ / "sound.txt");
    const std::string dualfn = std::string(KORU_BIN_DIR) + "/dualfn";
    const std::string command = "cd '" + dir_.string() + "' && '" + dualfn +
                                "' --keys-file keys.txt --screen-text screen.txt"
                                " --sound-log sound.txt > output.txt 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    output_ = slurp(dir_ / "output.txt");

    screens_.clear();
    Screen current;
    for (const std::string& line : splitLines(slurp(dir_ / "screen.txt"))) {
        if (line == "\f") {
            screens_.push_back(current);
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    if (!current.empty()) screens_.push_back(current);
    for (Screen& s : screens_) s.resize(25);
    if (screens_.empty()) screens_.push_back(Screen(25));

    const std::string sound = slurp(dir_ / "sound.txt");
    sounds_ = sound == "<missing>" ? std::vector<std::string>{} : splitLines(sound);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string cells(const Screen& screen, int row, int column, int length) {
    if (row < 1 || row > static_cast<int>(screen.size())) return {};
    const std::vector<std::string> cps = codePoints(screen[static_cast<size_t>(row - 1)]);
    std::string out;
    for (int c = column; c < column + length; ++c)
        out += c >= 1 && c <= static_cast<int>(cps.size()) ? cps[static_cast<size_t>(c - 1)] : " ";
    return out;
}

std::string trimmedRow(const Screen& screen, int row) {
    if (row < 1 || row > static_cast<int>(screen.size())) return {};
    std::string s = screen[static_cast<size_t>(row - 1)];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace koru::test
