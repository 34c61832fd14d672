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
// The screen fills the terminal: a larger terminal shows the text screen
// centred and the graphics enlarged (platform/terminal_frame.h), or, where
// the terminal speaks a graphics protocol (platform/terminal_graphics.h),
// the true pixels of --screen-png enlarged by a whole factor, centred, with
// only the changed part (a rectangle of whole cells) sent after the first
// picture. The screen is sent at most every 30 ms while the program
// computes; what is pending is sent before the program waits, and the
// first screen after a wait is sent at once (a message shown before a long
// computation is seen while it lasts).
//
// One terminal backend exists at a time (the signal handlers serve it).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/png.h"
#include "platform/terminal_graphics.h"
#include "platform/terminal_input.h"
#include "platform/terminal_renderer.h"

namespace koru {

class TerminalBackend : public Backend {
public:
    // Takes over the terminal open on fd (closed at the end when ownsFd).
    // Throws FatalError when fd is not a terminal or another terminal
    // backend is active.
    // graphicsChoice: "auto" (or ""), "braille", "sixel" or "kitty".
    TerminalBackend(int fd, bool ownsFd, const std::string& graphicsChoice = "auto");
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
    // Sends the display now (present() may hold it back).
    void presentNow(const Display& display);
    // The graphics mode as a picture through sixel or kitty; false when the
    // terminal's pixel size is unknown or too small for the picture.
    bool presentPicture(const Display& display, int rows, int columns);
    void chooseGraphics(const std::string& choice);
    void enter();
    void leave();
    void write(const std::string& bytes);

    int fd_;
    bool ownsFd_;
    bool active_ = false;  // raw mode and alternate screen are on
    bool finished_ = false;
    TerminalInput input_;
    TerminalRenderer renderer_;
    // The frame last composed in a text mode and the display cells it
    // shows, brought up to date row by row (updateTextFrame).
    TerminalFrame frame_;
    std::vector<Cell> shownCells_;
    std::deque<std::string> keys_;
    bool presented_ = false;
    uint64_t presentedVersion_ = 0;
    int needRows_ = 25;
    int needColumns_ = 80;
    const Display* pending_ = nullptr;  // held back by present()
    const Display* lastDisplay_ = nullptr;
    int64_t lastPresentMs_ = -1000;
    bool waitedSincePresent_ = false;  // pump() has waited since the last screen sent
    TerminalGraphics graphics_ = TerminalGraphics::Braille;
    // The picture the terminal shows (sixel, kitty), and where.
    RgbImage picture_;
    bool pictureShown_ = false;
    int pictureTop_ = 1, pictureLeft_ = 1;
    int kittyImages_ = 0;  // images placed since the last full picture
};

// Opens the controlling terminal (/dev/tty, else standard input when it is
// a terminal) for a TerminalBackend. Declared in platform/backend_factory.h.
std::unique_ptr<Backend> makeTerminalBackend(const std::string& graphicsChoice);

}  // namespace koru
