#include "koru_run.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Code points of a UTF-8 row.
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

KoruRun::KoruRun(bool picture) {
    std::string pattern = (fs::temp_directory_path() / "koru_test_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    dir_ = made ? fs::path(made) : fs::path(pattern);
    if (picture) fs::copy_file(fs::path(KORU_EXAMPLES) / "KORU.PCW", dir_ / "KORU.PCW");
}

KoruRun::~KoruRun() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void KoruRun::write(const std::string& name, const std::string& bytes, bool executable) const {
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    if (executable) fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

std::string KoruRun::read(const std::string& name) const { return slurp(dir_ / name); }

bool KoruRun::exists(const std::string& name) const { return fs::exists(dir_ / name); }

void KoruRun::standIn(const std::string& name) const {
    write(name,
          "#!/bin/sh\n"
          "echo " + name + " >> CHILDREN.LOG\n"
          "cat CARD____.DAT >> CHILDREN.LOG\n",
          true);
}

int KoruRun::run(const std::string& keys, const std::string& env) {
    write("keys.txt", keys);
    fs::remove(dir_ / "screen.txt");
    fs::remove(dir_ / "sound.txt");
    std::string koru = std::string(KORU_BIN_DIR) + "/koru";
    std::string command = "cd '" + dir_.string() + "' && " + env + " '" + koru +
                          "' --keys-file keys.txt --screen-text screen.txt --sound-log sound.txt"
                          " > output.txt 2>&1 < /dev/null";
    int status = std::system(command.c_str());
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

    std::string sound = slurp(dir_ / "sound.txt");
    sounds_ = sound == "<missing>" ? std::vector<std::string>{} : splitLines(sound);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string cells(const Screen& screen, int row, int column, int length) {
    if (row < 1 || row > static_cast<int>(screen.size())) return {};
    std::vector<std::string> cps = codePoints(screen[static_cast<size_t>(row - 1)]);
    std::string out;
    for (int c = column; c < column + length; ++c)
        out += c >= 1 && c <= static_cast<int>(cps.size()) ? cps[static_cast<size_t>(c - 1)] : " ";
    return out;
}

}  // namespace koru::test
