#include "platform/backend_terminal.h"
#include "platform/printable.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/backend_factory.h"
#include "platform/display.h"
#include "platform/pc.h"
#include "platform/terminal_frame.h"
#include "platform/terminal_image.h"
#include "platform/window_frame.h"
#include "platform/word_wrap.h"

namespace koru {

namespace {

// ---- what the signal handlers need --------------------------------------
//
// A signal handler can reach no object, so the little it needs to put the
// terminal back is kept here, prepared before the handlers are installed:
// the descriptor, the modes the terminal had, and the bytes that undo ours.
// Only async-signal-safe calls (write, tcsetattr, sigaction, raise) are made
// on it from a handler.

const char kEnterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Colours reset, the usual cursor shape, cursor shown, main screen.
const char kLeaveSequence[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
// With the window title saved on entry (xterm's title stack), it is put back.
const char kLeaveTitleSequence[] = "\x1b[23;0t";
const char kSaveTitleSequence[] = "\x1b[22;0t";

struct TerminalGuard {
    int fd = -1;
    termios saved{};
    termios raw{};
    volatile sig_atomic_t installed = 0;  // a backend exists
    volatile sig_atomic_t active = 0;     // raw mode and alternate screen are on
    volatile sig_atomic_t titleSaved = 0;
    volatile sig_atomic_t waiting = 0;    // the backend is in poll(): signals become Interrupted
    volatile sig_atomic_t interrupted = 0;
    volatile sig_atomic_t resized = 0;
    int wakeRead = -1, wakeWrite = -1;  // self-pipe that ends a poll() from a handler
};
TerminalGuard guard;

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

void writeAllRaw(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd pfd{fd, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                continue;
            }
            return;  // the terminal is gone: nothing more can be done
        }
        p += w;
        n -= size_t(w);
    }
}

// Undoes raw mode and the alternate screen. Async-signal-safe.
void restoreTerminal() {
    if (!guard.active) return;
    guard.active = 0;
    int saved = errno;
    writeAllRaw(guard.fd, kLeaveSequence, sizeof kLeaveSequence - 1);
    if (guard.titleSaved) writeAllRaw(guard.fd, kLeaveTitleSequence, sizeof kLeaveTitleSequence - 1);
    tcsetattr(guard.fd, TCSANOW, &guard.saved);
    errno = saved;
}

// Raw mode and the alternate screen (again). Async-signal-safe.
void enterTerminal() {
    tcsetattr(guard.fd, TCSANOW, &guard.raw);
    writeAllRaw(guard.fd, kEnterSequence, sizeof kEnterSequence - 1);
    guard.active = 1;
}

void wake() {
    if (guard.wakeWrite >= 0) {
        int saved = errno;
        char b = 1;
        [[maybe_unused]] ssize_t w = ::write(guard.wakeWrite, &b, 1);
        errno = saved;
    }
}

void resetAndRaise(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

// SIGINT, SIGTERM, SIGHUP: while the backend waits they end the program
// through Interrupted (the normal way out, files closed); during a
// computation they end it at once, with the terminal put back first.
void onEndingSignal(int sig) {
    if (guard.waiting) {
        guard.interrupted = 1;
        wake();
        return;
    }
    restoreTerminal();
    resetAndRaise(sig);
}

// A crash: the terminal back, then the default action (core dump).
void onFatalSignal(int sig) {
    restoreTerminal();
    resetAndRaise(sig);
}

// A stop request: the terminal is handed back to the shell while stopped,
// and taken again (screen redrawn) when the program continues.
void onStop(int sig) {
    bool wasActive = guard.active;
    restoreTerminal();
    resetAndRaise(SIGTSTP);  // stops here until SIGCONT
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
    if (wasActive) {
        enterTerminal();
        guard.resized = 1;  // forces the full redraw
        wake();
    }
}

void onContinue(int) {
    // Continued after a stop that could not be caught (SIGSTOP): the shell
    // may have reset the terminal's modes meanwhile.
    if (guard.active) {
        tcsetattr(guard.fd, TCSANOW, &guard.raw);
        guard.resized = 1;
        wake();
    }
}

void onResize(int) {
    guard.resized = 1;
    wake();
}

void atExitRestore() { restoreTerminal(); }

alignas(16) char alternateStack[64 * 1024];

void installHandlers() {
    static bool once = false;
    if (!once) {
        once = true;
        std::atexit(atExitRestore);
        // The fatal handlers run on their own stack, so that a stack
        // overflow still restores the terminal.
        stack_t ss{};
        ss.ss_sp = alternateStack;
        ss.ss_size = sizeof alternateStack;
        sigaltstack(&ss, nullptr);
    }
    auto install = [](int sig, void (*handler)(int), int flags) {
        struct sigaction sa {};
        sa.sa_handler = handler;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = flags;
        sigaction(sig, &sa, nullptr);
    };
    for (int sig : kEndingSignals) {
        // An ignored signal stays ignored (a program started with nohup).
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN) install(sig, onEndingSignal, SA_RESTART);
    }
    for (int sig : kFatalSignals) install(sig, onFatalSignal, SA_ONSTACK | SA_NODEFER | SA_RESETHAND);
    install(SIGTSTP, onStop, SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
}

void uninstallHandlers() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : kEndingSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == onEndingSignal) sigaction(sig, &dfl, nullptr);
    }
    for (int sig : kFatalSignals) sigaction(sig, &dfl, nullptr);
    for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) sigaction(sig, &dfl, nullptr);
}

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const std::string kCtrlC = "\x03";


}  // namespace

// ---- life cycle ------------------------------------------------------------

TerminalBackend::TerminalBackend(int fd, bool ownsFd, const std::string& graphicsChoice)
    : fd_(fd), ownsFd_(ownsFd) {
    if (guard.installed) throw FatalError("the terminal is already in use by this program");
    if (!isatty(fd_)) throw FatalError("the terminal display needs a terminal");
    // A dumb terminal cannot place the cursor: refused before anything is
    // written to it or its modes are changed.
    if (const char* term = std::getenv("TERM"); term && std::string_view(term) == "dumb")
        throw FatalError("the terminal display needs a terminal that can address the cursor (TERM is dumb)");
    termios saved{};
    if (tcgetattr(fd_, &saved) != 0)
        throw FatalError(std::string("cannot read the terminal's modes: ") + std::strerror(errno));
    termios raw = saved;
    raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw FatalError(std::string("cannot set up the terminal: ") + std::strerror(errno));

    guard.fd = fd_;
    guard.saved = saved;
    guard.raw = raw;
    guard.wakeRead = pipeFds[0];
    guard.wakeWrite = pipeFds[1];
    guard.interrupted = 0;
    guard.resized = 0;
    guard.waiting = 0;
    guard.titleSaved = 0;
    guard.installed = 1;
    installHandlers();
    enter();
    chooseGraphics(graphicsChoice);
}

void TerminalBackend::chooseGraphics(const std::string& option) {
    std::string choice = option;
    if (choice.empty() || choice == "auto") {
        const char* env = std::getenv("KORU_TERMINAL_GRAPHICS");
        choice = env && *env ? env : "auto";
    }
    bool valid = true;
    if (auto named = terminalGraphicsNamed(choice, &valid)) {
        graphics_ = *named;
        return;
    }
    if (!valid) throw FatalError("KORU_TERMINAL_GRAPHICS must be auto, braille, sixel or kitty, not '" + choice + "'");
    // Ask the terminal; keys typed meanwhile go to the key decoder.
    write(kTerminalGraphicsQuery);
    std::string answer;
    GraphicsAnswer a;
    const int64_t until = nowMs() + kTerminalGraphicsTimeoutMs;
    for (;;) {
        const int64_t left = until - nowMs();
        if (left <= 0) break;
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, int(left)) <= 0) continue;
        char buf[256];
        const ssize_t r = ::read(fd_, buf, sizeof buf);
        if (r <= 0) break;
        answer.append(buf, size_t(r));
        a = readGraphicsAnswer(answer);
        if (a.complete) break;
    }
    if (!a.complete) a = readGraphicsAnswer(answer);
    if (!a.rest.empty()) input_.feed(a.rest, nowMs());
    if (a.kitty)
        graphics_ = TerminalGraphics::Kitty;
    else if (a.sixel)
        graphics_ = TerminalGraphics::Sixel;
    else if (!a.complete)
        graphics_ = graphicsFromEnvironment([](const char* name) { return std::getenv(name); });
    else
        graphics_ = TerminalGraphics::Braille;
}

TerminalBackend::~TerminalBackend() {
    leave();
    uninstallHandlers();
    guard.installed = 0;
    ::close(guard.wakeRead);
    ::close(guard.wakeWrite);
    guard.wakeRead = guard.wakeWrite = -1;
    if (ownsFd_) ::close(fd_);
}

void TerminalBackend::enter() {
    enterTerminal();
    active_ = true;
    renderer_.invalidate();
}

void TerminalBackend::leave() {
    if (!active_) return;
    restoreTerminal();
    active_ = false;
}

void TerminalBackend::finish(const Display&) {
    leave();
    finished_ = true;
}

void TerminalBackend::suspend() { leave(); }

void TerminalBackend::resume() {
    if (finished_ || active_) return;
    enter();
    guard.resized = 0;
    // What the child left on the screen is gone with the alternate screen;
    // the next present() draws everything.
    if (lastDisplay_ || renderer_.lastFrame()) redrawAll();
}

void TerminalBackend::setTitle(const std::string& title) {
    if (!active_) return;
    // Only printable characters: a byte of the data file from 0x80 to 0x9F
    // would otherwise reach the terminal as an 8-bit control code.
    const std::string clean = printableTitle(title);
    if (!guard.titleSaved) {
        write(kSaveTitleSequence);
        guard.titleSaved = 1;
    }
    write("\x1b]2;" + clean + "\x07");
}

void TerminalBackend::write(const std::string& bytes) { writeAllRaw(fd_, bytes.data(), bytes.size()); }

// ---- screen ------------------------------------------------------------------

// The terminal's size in cells and (when it tells) in pixels.
struct TerminalSize {
    int rows = 0, columns = 0, width_px = 0, height_px = 0;
};

TerminalSize terminalSize(int fd) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

void TerminalBackend::present(const Display& display) {
    if (!active_) return;
    pump(0, false);  // a Ctrl-C or a resize is seen even by a program that does not wait
    if (presented_ && display.version() == presentedVersion_ && (pictureShown_ || renderer_.valid()) && !pending_)
        return;
    // While the program computes, the screen follows at most every 30 ms;
    // the last state is sent before the program waits (pump).
    if (presented_ && !waitedSincePresent_ && nowMs() - lastPresentMs_ < 30) {
        pending_ = &display;
        return;
    }
    presentNow(display);
}

void TerminalBackend::presentNow(const Display& display) {
    pending_ = nullptr;
    lastDisplay_ = &display;
    lastPresentMs_ = nowMs();
    waitedSincePresent_ = false;
    needRows_ = display.rows();
    needColumns_ = display.columns();
    presented_ = true;
    presentedVersion_ = display.version();
    ensureFits();
    const TerminalSize size = terminalSize(fd_);
    const int rows = std::max(size.rows, needRows_), columns = std::max(size.columns, needColumns_);
    if (display.graphics() && graphics_ != TerminalGraphics::Braille && presentPicture(display, rows, columns)) return;
    std::string out;
    if (pictureShown_) {
        // From a picture back to characters: the picture goes, all is drawn.
        if (graphics_ == TerminalGraphics::Kitty) out += kittyDeleteAll();
        pictureShown_ = false;
        renderer_.invalidate();
    }
    // Text: only the rows that changed are composed and compared again.
    std::vector<bool> changedRows;
    if (renderer_.valid() && renderer_.lastFrame() &&
        updateTextFrame(display, rows, columns, frame_, shownCells_, changedRows)) {
        out += renderer_.render(frame_, &changedRows);
    } else {
        frame_ = composeTerminalFrame(display, rows, columns);
        shownCells_ = display.graphics() ? std::vector<Cell>() : display.cells();
        out += renderer_.render(frame_);
    }
    write(out);
}

bool TerminalBackend::presentPicture(const Display& display, int rows, int columns) {
    const TerminalSize size = terminalSize(fd_);
    if (size.width_px <= 0 || size.height_px <= 0 || size.columns <= 0 || size.rows <= 0) return false;
    const int cellW = size.width_px / size.columns, cellH = size.height_px / size.rows;
    if (cellW <= 0 || cellH <= 0) return false;
    const VideoMode& mode = display.mode();
    // The last cell row stays free: a picture that reached it would make
    // the terminal scroll.
    const int areaW = columns * cellW, areaH = (rows - 1) * cellH;
    const int scale = fitScale(mode, areaW, areaH);
    const PictureSize ps = pictureSize(mode, scale);
    if (ps.width_px > areaW || ps.height_px > areaH) return false;
    RgbImage picture = scalePicture(renderScreen(display), ps.width_px, ps.height_px);
    const int left = 1 + (areaW - ps.width_px) / 2 / cellW, top = 1 + (areaH - ps.height_px) / 2 / cellH;

    std::string out = "\x1b[?25l";
    const bool full = !pictureShown_ || left != pictureLeft_ || top != pictureTop_ ||
                      picture.width != picture_.width || picture.height != picture_.height ||
                      (graphics_ == TerminalGraphics::Kitty && kittyImages_ >= 64);
    PixelRect rect{0, 0, picture.width, picture.height};
    if (full) {
        out += "\x1b[0;40m\x1b[H\x1b[2J\x1b[0m";  // the terminal black around the picture
        if (graphics_ == TerminalGraphics::Kitty) out += kittyDeleteAll();
        kittyImages_ = 0;
    } else {
        rect = changedRect(picture_, picture);
        if (!rect.empty()) {
            // Whole cells: a picture starts at a cell's corner.
            const int x0 = rect.x / cellW * cellW, y0 = rect.y / cellH * cellH;
            const int x1 = std::min(picture.width, (rect.x + rect.width + cellW - 1) / cellW * cellW);
            const int y1 = std::min(picture.height, (rect.y + rect.height + cellH - 1) / cellH * cellH);
            rect = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    if (!rect.empty()) {
        out += "\x1b[" + std::to_string(top + rect.y / cellH) + ";" + std::to_string(left + rect.x / cellW) + "H";
        out += graphics_ == TerminalGraphics::Kitty ? encodeKitty(picture, rect, uint32_t(1 + kittyImages_++))
                                                    : encodeSixel(picture, rect);
    }
    // A field edited on the plot shows its block cursor.
    if (display.cursorVisible() && display.cursorStart() * 2 <= display.cursorStop()) {
        const int y_px = (display.cursorRow() - 1) * mode.cell_h_px * ps.height_px / mode.height_px;
        const int x_px = (display.cursorColumn() - 1) * mode.cell_w_px * ps.width_px / mode.width_px;
        out += "\x1b[" + std::to_string(top + y_px / cellH) + ";" + std::to_string(left + x_px / cellW) +
               "H\x1b[2 q\x1b[?25h";
    }
    write(out);
    picture_ = std::move(picture);
    pictureShown_ = true;
    pictureTop_ = top;
    pictureLeft_ = left;
    // The characters' renderer no longer knows what the terminal shows.
    renderer_.invalidate();
    return true;
}

void TerminalBackend::redrawAll() {
    if (lastDisplay_) {
        pictureShown_ = false;
        renderer_.invalidate();
        presentNow(*lastDisplay_);
        return;
    }
    ensureFits();
    write(renderer_.redraw());
}

void TerminalBackend::showTooSmall(int width, int height) {
    std::string msg = "terminal is " + std::to_string(width) + " x " + std::to_string(height) +
                      "; KORU needs " + std::to_string(needColumns_) + " x " + std::to_string(needRows_) +
                      ": enlarge it or press Ctrl-C";
    std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    std::vector<std::string> lines = wrapWords(msg, std::max(width, 1));
    for (size_t i = 0; i < lines.size() && int(i) < std::max(height, 1); ++i)
        out += "\x1b[" + std::to_string(i + 1) + ";1H" + lines[i];
    write(out);
}

void TerminalBackend::ensureFits() {
    bool showing = false;
    while (active_) {
        winsize ws{};
        if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) break;  // size unknown
        if (ws.ws_col >= needColumns_ && ws.ws_row >= needRows_) break;
        if (!showing || guard.resized) {
            guard.resized = 0;
            showTooSmall(ws.ws_col, ws.ws_row);
            showing = true;
            renderer_.invalidate();
            pictureShown_ = false;
        }
        // Keys are not for the program now; only Ctrl-C counts.
        pollfd fds[2] = {{fd_, POLLIN, 0}, {guard.wakeRead, POLLIN, 0}};
        guard.waiting = 1;
        int n = ::poll(fds, 2, -1);
        guard.waiting = 0;
        if (guard.interrupted) throw Interrupted{};
        if (n < 0) continue;
        if (fds[1].revents & POLLIN) {
            char buf[64];
            while (::read(guard.wakeRead, buf, sizeof buf) > 0) {
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[256];
            ssize_t r = ::read(fd_, buf, sizeof buf);
            if (r <= 0 && !(r < 0 && (errno == EINTR || errno == EAGAIN))) throw Interrupted{};
            if (r > 0 && std::find(buf, buf + r, '\x03') != buf + r) throw Interrupted{};
        }
    }
    if (showing) {
        guard.resized = 0;
        renderer_.invalidate();
    }
}

// ---- keyboard ------------------------------------------------------------------

void TerminalBackend::takeDecodedKeys() {
    while (input_.hasKey()) {
        std::string k = input_.nextKey();
        if (k == kCtrlC) throw Interrupted{};
        keys_.push_back(std::move(k));
    }
}

void TerminalBackend::checkSignals() {
    if (guard.interrupted) throw Interrupted{};
    if (guard.resized && active_) {
        guard.resized = 0;
        if (renderer_.lastFrame())
            redrawAll();
        else
            ensureFits();
    }
}

bool TerminalBackend::pump(int64_t timeoutMs, bool stopOnKey) {
    // What present() held back is shown before the program waits.
    if (pending_ && timeoutMs != 0) presentNow(*pending_);
    if (timeoutMs != 0) waitedSincePresent_ = true;
    const int64_t until = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
    for (bool first = true;; first = false) {
        checkSignals();
        int64_t now = nowMs();
        input_.expire(now);
        takeDecodedKeys();
        if (stopOnKey && !keys_.empty()) return true;
        if (!first && until >= 0 && now >= until) return !keys_.empty();
        // Wait no longer than the limit, nor past the Esc timeout.
        int64_t wait = until < 0 ? -1 : std::max<int64_t>(0, until - now);
        if (auto d = input_.deadline()) {
            int64_t toEsc = std::max<int64_t>(0, *d - now);
            wait = wait < 0 ? toEsc : std::min(wait, toEsc);
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {guard.wakeRead, POLLIN, 0}};
        guard.waiting = 1;
        int n = ::poll(fds, 2, int(std::min<int64_t>(wait, 1 << 30)));
        guard.waiting = 0;
        if (n < 0) {
            if (errno != EINTR) throw FatalError(std::string("cannot read the terminal: ") + std::strerror(errno));
            continue;
        }
        if (n > 0 && (fds[1].revents & POLLIN)) {
            char buf[64];
            while (::read(guard.wakeRead, buf, sizeof buf) > 0) {
            }
        }
        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[512];
            ssize_t r = ::read(fd_, buf, sizeof buf);
            if (r > 0)
                input_.feed(std::string_view(buf, size_t(r)), nowMs());
            else if (r == 0 || (errno != EINTR && errno != EAGAIN))
                throw Interrupted{};  // the terminal went away (hang-up)
        }
    }
}

std::string TerminalBackend::readKey(bool wait) {
    if (keys_.empty()) pump(wait ? -1 : 0, true);
    if (keys_.empty()) return "";
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void TerminalBackend::flushKeys() {
    // What is already typed goes; a sequence still arriving is finished by
    // the next read rather than cut in two.
    pump(0, false);
    keys_.clear();
}

// ---- speaker and clock ------------------------------------------------------------

void TerminalBackend::beep() {
    if (active_) write("\a");
}

void TerminalBackend::tone(double, double seconds) {
    // No speaker: the tone's time passes. Keys typed meanwhile are kept,
    // Ctrl-C and resizes are seen at once.
    if (!(seconds > 0)) return;
    pump(int64_t(std::min(seconds, 3600.0) * 1000.0 + 0.5), false);
}

void TerminalBackend::pause(double seconds) {
    if (!(seconds > 0)) return;
    pump(int64_t(std::min(seconds, 86400.0) * 1000.0 + 0.5), true);
    if (!keys_.empty()) keys_.pop_front();  // the key that ended the pause
}

// ---- factory ------------------------------------------------------------------------

std::unique_ptr<Backend> makeTerminalBackend(const std::string& graphicsChoice) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return std::make_unique<TerminalBackend>(fd, true, graphicsChoice);
    if (isatty(STDIN_FILENO)) return std::make_unique<TerminalBackend>(STDIN_FILENO, false, graphicsChoice);
    throw FatalError("the terminal display needs a terminal (no /dev/tty)");
}

}  // namespace koru
