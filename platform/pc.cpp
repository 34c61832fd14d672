/*
 * Joins the display, keyboard, speaker and child programs of the PC to the Backend that carries
 * them out. Output collects in display_ and reaches the user through present(), which waitKey(),
 * the sound calls and pause() run first, so the screen is current before the program waits or
 * sounds; pollKey() does not. Child programs run between the backend's suspend() and resume(), and
 * present() then shows the screen again. When a sound log is open, beeps and tones are also
 * written to it.
 */
#include "platform/pc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/backend.h"
#include "platform/pc_access.h"

namespace koru {

namespace {

// The shortest text that reads back as the value; a value that is exactly
// a single-precision number is written with the single's shortest digits, so
// that 0.8f logs as 0.8.
std::string shortest(double v) {
    char buf[64];
    std::to_chars_result r;
    float f = float(v);
    if (double(f) == v)
        r = std::to_chars(buf, buf + sizeof buf, f);
    else
        r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Runs argv in a child and waits, as system() does: the parent ignores
// Ctrl-C and Ctrl-\ meanwhile, the child gets them.
int runChild(const std::vector<std::string>& args, bool detachInput) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    struct sigaction ignore {}, oldInt{}, oldQuit{};
    // Set before fork(), so that a Ctrl-C meant for the child cannot end the parent in between.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    // Text still in stdio buffers goes out now, ahead of what the child prints.
    std::fflush(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        // An ignored signal stays ignored across execv, so without these lines Ctrl-C would not
        // stop the child.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        if (detachInput) {
            // With /dev/null as input the child reads end of file at once and cannot wait for
            // typing.
            int fd = open("/dev/null", O_RDONLY);
            if (fd >= 0) {
                dup2(fd, STDIN_FILENO);
                close(fd);
            }
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails; 127 is the shell's code for a command not found. _exit
        // skips the exit handlers and stdio buffers that fork copied from the parent.
        _exit(127);
    }
    int result = -1;
    if (pid > 0) {
        int status = 0;
        pid_t w;
        do {
            w = waitpid(pid, &status, 0);
        } while (w < 0 && errno == EINTR);
        if (w == pid) {
            // An exit gives its code, a signal 128 plus its number as in a shell: SIGINT, 2, gives
            // 130. A failed fork or wait leaves -1.
            if (WIFEXITED(status)) result = WEXITSTATUS(status);
            else if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
        }
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return result;
}

bool isExecutableFile(const std::filesystem::path& p) {
    // The regular file test matters because a folder usually has execute permission too.
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

Pc::Pc(std::unique_ptr<Backend> backend, std::string programName)
    : backend_(std::move(backend)),
      programName_(std::move(programName)),
      printer_(makeFilePrinter(kDefaultPrinterFile)),
      extras_(std::make_unique<Extras>()) {}

Pc::~Pc() {
    if (extras_ && extras_->soundLog) std::fclose(extras_->soundLog);
}

// ---- keyboard ---------------------------------------------------------------

std::string Pc::waitKey() {
    present();
    return backend_->readKey(true);
}

std::string Pc::pollKey() { return backend_->readKey(false); }

void Pc::flushKeys() { backend_->flushKeys(); }

std::string Pc::readLine(int maxLength) {
    Display& d = display_;
    const int row = d.cursorRow();
    const int start = d.cursorColumn();
    // Columns count from 1 and the last one is included: from column 70 of 80 there is room for 11
    // characters. A maxLength of 0 or less means up to the end of the row.
    const int room = d.columns() - start + 1;
    const size_t limit = size_t(maxLength > 0 ? std::min(maxLength, room) : room);
    std::string text;
    // Once the row is full the cursor stays on the last column: 70 + 11 is 81, held to 80.
    auto place = [&] { d.locate(row, std::min(start + int(text.size()), d.columns())); };
    for (;;) {
        std::string key = waitKey();
        if (key == keys::kEnter) break;
        if (key == keys::kBackspace) {
            if (!text.empty()) {
                text.pop_back();
                // The first place() moves to the erased character's cell, the blank overwrites it,
                // and the second undoes the cursor's advance.
                place();
                d.print(" ");
                place();
            }
            continue;
        }
        if (key.size() != 1) continue;  // extended keys
        uint8_t ch = uint8_t(key[0]);
        if (ch < 32 || ch == 127) continue;
        if (text.size() >= limit) continue;
        d.locate(row, start + int(text.size()));
        d.print(key);
        text += key;
        place();
    }
    return text;
}

// ---- speaker and clock -------------------------------------------------------

void Pc::beep() {
    if (extras_->soundLog) {
        std::fputs("beep\n", extras_->soundLog);
        std::fflush(extras_->soundLog);
    }
    present();
    backend_->beep();
}

void Pc::tone(double frequencyHz, double ticks) {
    if (extras_->soundLog) {
        std::string line = "tone " + shortest(frequencyHz) + " " + shortest(ticks) + "\n";
        std::fputs(line.c_str(), extras_->soundLog);
        std::fflush(extras_->soundLog);
    }
    present();
    // The PC clock ticks about 18.2 times a second, so 9.1 ticks last half a second. A tone of
    // zero length or frequency is logged above but not played.
    if (ticks > 0 && frequencyHz > 0) backend_->tone(frequencyHz, ticks / 18.2);
}

void Pc::pause(double seconds) {
    present();
    if (seconds > 0) backend_->pause(seconds);
}

// ---- command processor -------------------------------------------------------

int Pc::runCommand(const std::string& commandLineIn) {
#if KORU_WEB
    return -1;  // the browser build starts no child program
#endif
    // As commandExists() and the DOS command processor do, a program named
    // without a folder is looked for in the current directory (its name
    // matched without regard to case) before the search path.
    std::string commandLine = commandLineIn;
    size_t start = commandLine.find_first_not_of(' ');
    if (start != std::string::npos) {
        size_t end = commandLine.find(' ', start);
        if (end == std::string::npos) end = commandLine.size();
        std::string first = commandLine.substr(start, end - start);
        // A name with a folder or drive is left to the shell as written. Otherwise "./" keeps the
        // shell from searching PATH: "edit rc.cir" becomes "./EDIT rc.cir" when resolve() gives
        // EDIT.
        if (first.find_first_of("/\\:") == std::string::npos) {
            std::filesystem::path local = files_.resolve(first);
            if (isExecutableFile(local)) commandLine = "./" + local.string() + commandLine.substr(end);
        }
    }
    backend_->suspend();
    int status = runChild({"/bin/sh", "-c", commandLine}, backend_->scripted());
    backend_->resume();
    present();
    return status;
}

int Pc::runShell(const std::string& greeting) {
#if KORU_WEB
    return -1;  // nor a shell
#endif
    const char* shell = std::getenv("SHELL");
    std::string path = shell && *shell ? shell : "/bin/sh";
    backend_->suspend();
    if (!greeting.empty() && !backend_->scripted()) {
        std::fputs((greeting + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    int status = runChild({path}, backend_->scripted());
    backend_->resume();
    present();
    return status;
}

bool Pc::commandExists(const std::string& nameIn) const {
#if KORU_WEB
    return false;  // no program can be started in the browser build
#endif
    std::string name = nameIn;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return false;
    if (name.find_first_of("/\\:") != std::string::npos) return isExecutableFile(files_.resolve(name));
    // The current directory first, with the name matched without regard to
    // case as DOS does, then the search path.
    if (isExecutableFile(files_.resolve(name))) return true;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t pos = 0;
    // The `<=` lets a trailing colon count: "/usr/bin:" has an empty last entry at position 9,
    // which stands for the current directory.
    while (pos <= dirs.size()) {
        size_t end = dirs.find(':', pos);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(pos, end - pos);
        if (dir.empty()) dir = ".";
        if (isExecutableFile(std::filesystem::path(dir) / name)) return true;
        pos = end + 1;
    }
    return false;
}

void Pc::present() { backend_->present(display_); }

void Pc::setTitle(const std::string& title) { backend_->setTitle(title); }

}  // namespace koru
