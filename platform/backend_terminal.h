// The terminal backend: the PC shown in a text terminal.
//
// While it runs the terminal is in raw mode on the alternate screen: the
// display is drawn through TerminalRenderer (only the cells that changed),
// keys are read with poll() and decoded by TerminalInput, the Esc timeout
// included. A terminal smaller than the current mode's text grid shows a
// message asking to enlarge it and nothing else until it is large enough
// (SIGWINCH), then the screen is drawn in full. The beep is the terminal's
// bell; tones are silent but take their time.
//
// Ctrl-C arrives as byte 3 in raw mode and interrupts the program (throws
// Interrupted, exit status 130), as do SIGINT, SIGTERM and SIGHUP while the
// program waits for a key or for time to pass; when one of these comes
// during a computation, the handler restores the terminal and the signal
// ends the program at once. The terminal is restored (main screen, cursor
// shown with its usual shape, colours reset, the modes it had) on every way
// out: finish(), the destructor, exit(), those signals, a stop (SIGTSTP;
// raw mode comes back on SIGCONT) and the fatal signals SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT and SIGQUIT, whose handler restores it with
// async-signal-safe calls and then lets the default action happen.
//
// One terminal backend exists at a time (the signal handlers serve it).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/terminal_input.h"
#include "platform/terminal_renderer.h"

namespace koru {

class TerminalBackend : public Backend {
public:
    // Takes over the terminal open on fd (closed at the end when ownsFd).
    // Throws FatalError when fd is not a terminal or another terminal
    // backend is active.
    TerminalBackend(int fd, bool ownsFd);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void present(const Display& display) override;
    std::string readKey(bool wait) override;
    void flushKeys() override;
    void tone(double frequencyHz, double seconds) override;
    void beep() override;
    void pause(double seconds) override;
    void suspend() override;
    void resume() override;
    void setTitle(const std::string& title) override;
    void finish(const Display& display) override;

private:
    // Reads and decodes the input for timeoutMs (-1: without limit), or
    // until a key is pending when stopOnKey; a timeout of 0 takes what is
    // there. Handles resizes and interrupts on the way. Returns true when a
    // key is pending.
    bool pump(int64_t timeoutMs, bool stopOnKey);
    void takeDecodedKeys();
    void checkSignals();
    // Makes sure the terminal is at least as large as the frame needs,
    // showing the message and waiting while it is not.
    void ensureFits();
    void showTooSmall(int width, int height);
    void redrawAll();
    void enter();
    void leave();
    void write(const std::string& bytes);

    int fd_;
    bool ownsFd_;
    bool active_ = false;  // raw mode and alternate screen are on
    bool finished_ = false;
    TerminalInput input_;
    TerminalRenderer renderer_;
    std::deque<std::string> keys_;
    bool presented_ = false;
    uint64_t presentedVersion_ = 0;
    int needRows_ = 25;
    int needColumns_ = 80;
};

// Opens the controlling terminal (/dev/tty, else standard input when it is
// a terminal) for a TerminalBackend. Declared in platform/backend_factory.h.
std::unique_ptr<Backend> makeTerminalBackend();

}  // namespace koru
