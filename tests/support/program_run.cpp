#include "support/program_run.h"
#include "support/sanitizer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::string commandOutput(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

std::string refusalBounds() {
    return kUnderSanitizer ? "ulimit -t 20; " : "ulimit -v 102400 -t 2; ";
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

ProgramRun::ProgramRun(std::string program) : program_(std::move(program)) {
    std::string pattern = (fs::temp_directory_path() / (program_ + "_test_XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    dir_ = made ? fs::path(made) : fs::path(pattern);
}

ProgramRun::~ProgramRun() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void ProgramRun::copyExample(const std::string& folder) const {
    fs::path from = fs::path(KORU_EXAMPLES) / folder;
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), dir_ / entry.path().filename(), fs::copy_options::overwrite_existing);
}

void ProgramRun::write(const std::string& name, const std::string& bytes, bool executable) const {
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    if (executable) ::chmod(p.c_str(), 0755);
}

std::string ProgramRun::read(const std::string& name) const { return slurp(dir_ / name); }

bool ProgramRun::exists(const std::string& name) const { return fs::exists(dir_ / name); }

std::vector<std::string> ProgramRun::lines(const std::string& name) const { return splitLines(read(name)); }

int ProgramRun::run(const std::string& keys, const std::string& options, const std::string& env) {
    write(".keys", keys);
    for (const char* f : {".screen", ".sound", ".printer", ".output"}) fs::remove(dir_ / f);
    const std::string binary = std::string(KORU_BIN_DIR) + "/" + program_;
    const std::string command = "cd " + quoted(dir_.string()) + " && " + env + (env.empty() ? "" : " ") + quoted(binary) +
                                " --keys-file .keys --screen-text .screen --sound-log .sound"
                                " --printer .printer " +
                                options + " > .output 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    output_ = slurp(dir_ / ".output");
    printed_ = exists(".printer") ? read(".printer") : std::string();

    screens_.clear();
    Screen current;
    for (const std::string& line : splitLines(slurp(dir_ / ".screen"))) {
        if (line == "\f") {
            screens_.push_back(current);
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    if (!current.empty()) screens_.push_back(current);
    if (screens_.empty()) screens_.push_back(Screen(25));

    const std::string sound = slurp(dir_ / ".sound");
    sounds_ = sound == "<missing>" ? std::vector<std::string>{} : splitLines(sound);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string cells(const Screen& screen, int row, int column, int length) {
    if (row < 1 || row > static_cast<int>(screen.size())) return std::string(size_t(length), ' ');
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

bool screenHas(const Screen& screen, const std::string& text) {
    for (const std::string& row : screen)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

std::string screenDump(const Screen& screen) {
    std::string out;
    for (const std::string& row : screen) out += row + "\n";
    return out;
}

}  // namespace koru::test
