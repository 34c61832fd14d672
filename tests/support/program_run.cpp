/*
 * Runs a built program in a temporary folder of its own and turns what it leaves behind into
 * screens, sounds and text. A scripted run passes the keys and collects the output through files
 * in that folder, then parses them into members that hold until the next such run. A terminal run
 * returns raw bytes instead and leaves those members alone. Data files have to be in place before
 * the run that reads them, and finalScreen() needs an earlier run(), since the screen list starts
 * empty.
 */
#include "support/program_run.h"
#include "support/sanitizer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace koru::test {

namespace fs = std::filesystem;

namespace {

// The marker text keeps an absent file apart from an empty one, which gives "".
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
        // The lead byte gives the length of the UTF-8 sequence: 0x41 takes 1 byte, 0xC3 takes 2,
        // 0xE2 takes 3.
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and reopens it: a'b becomes 'a'\''b'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

// Standard error is not captured and the exit status is dropped; a failed popen gives an empty
// string.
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
    // ulimit -v counts in units of 1024 bytes, so 102400 is 100 MB.
    return kUnderSanitizer ? "ulimit -t 20; " : "ulimit -v 102400; ulimit -t 2; ";
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline adds no empty line after a final line end: "a\r\n\r\nb\n" gives "a", "" and "b".
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

ProgramRun::ProgramRun(std::string program) : program_(std::move(program)) {
    std::string pattern = (fs::temp_directory_path() / (program_ + "_test_XXXXXX")).string();
    // mkdtemp replaces the X's inside pattern itself, so it needs a writable buffer.
    char* made = mkdtemp(pattern.data());
    dir_ = made ? fs::path(made) : fs::path(pattern);
}

ProgramRun::~ProgramRun() {
    std::error_code ec;
    // The error_code overload reports a failure without throwing, which matters in a destructor.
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
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the mode changes or a program starts.
    std::ofstream(p, std::ios::binary) << bytes;
    if (executable) ::chmod(p.c_str(), 0755);
}

std::string ProgramRun::read(const std::string& name) const { return slurp(dir_ / name); }

bool ProgramRun::exists(const std::string& name) const { return fs::exists(dir_ / name); }

std::vector<std::string> ProgramRun::lines(const std::string& name) const { return splitLines(read(name)); }

int ProgramRun::run(const std::string& keys, const std::string& options, const std::string& env) {
    write(".keys", keys);
    // Leftovers of an earlier run would otherwise pass for results of this one.
    for (const char* f : {".screen", ".sound", ".printer", ".output"}) fs::remove(dir_ / f);
    const std::string binary = std::string(KORU_BIN_DIR) + "/" + program_;
    // env stands after the cd, so its assignments reach the program alone. options is not quoted:
    // the shell splits it into words.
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
        // A form feed on its own line ends a screen. Rows after the last one form a final screen,
        // so "a", "\f", "b" gives two.
        if (line == "\f") {
            screens_.push_back(current);
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    if (!current.empty()) screens_.push_back(current);
    // An empty dump still yields one screen of 25 empty rows, so finalScreen() has an element to
    // return.
    if (screens_.empty()) screens_.push_back(Screen(25));

    const std::string sound = slurp(dir_ / ".sound");
    sounds_ = sound == "<missing>" ? std::vector<std::string>{} : splitLines(sound);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProgramRun::runOnTerminal(const std::vector<std::string>& typed, int rows, int columns,
                                      const std::string& options) {
    const std::string binary = std::string(KORU_BIN_DIR) + "/" + program_;
    // exec replaces the shell with the program, so the child's pid is the program's own and the
    // SIGTERM below reaches it.
    const std::string command = "cd " + quoted(dir_.string()) + " && exec " + quoted(binary) +
                                " --display terminal --printer .printer " + options;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    const std::string slaveName = ::ptsname(master);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master, TIOCSWINSZ, &size);
    const pid_t child = ::fork();
    if (child == 0) {
        // The pseudo-terminal becomes the controlling terminal and the
        // standard streams of the program.
        ::setsid();
        // setsid has to come first: only a session leader without a controlling terminal can
        // acquire one.
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        if (slave < 0) ::_exit(127);
        ::ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
        if (slave > 2) ::close(slave);
        ::close(master);
        ::setenv("TERM", "xterm-256color", 1);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string out;
    // After a failed fork nothing is read or typed.
    bool closed = child < 0;
    // Reads until nothing has come for 500 ms (at most 20 s).
    auto settle = [&] {
        using Clock = std::chrono::steady_clock;
        // The limit applies to each call, so every key gets its own 20 s.
        const auto giveUp = Clock::now() + std::chrono::seconds(20);
        auto quietSince = Clock::now();
        char buf[4096];
        while (!closed && Clock::now() < giveUp && Clock::now() - quietSince < std::chrono::milliseconds(500)) {
            pollfd p{master, POLLIN, 0};
            // The short poll timeout brings the loop back to its time checks while the program is
            // silent.
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(master, buf, sizeof buf);
            // Both end of file and an error count as the terminal having closed, which also stops
            // the typing.
            if (n <= 0) {
                closed = true;
            } else {
                out.append(buf, static_cast<size_t>(n));
                quietSince = Clock::now();
            }
        }
    };
    settle();
    for (const std::string& key : typed) {
        if (closed) break;
        if (::write(master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) break;
        settle();
    }
    // With a pid of -1, kill would signal every process it may reach.
    if (child > 0) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
    ::close(master);
    return out;
}

// Returns exactly `length` characters, with blanks for positions off the screen: column 0, length
// 3 on the row "ab" gives " ab".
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

// A match has to lie within one row; text that wraps onto the next is not found.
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
