// The narrow interface between the Pc and the device that shows its screen,
// delivers its keys and plays its sounds. One implementation per device:
// terminal, window, headless. Picked by name at start-up (runProgram).
#pragma once

#include <memory>
#include <string>

namespace koru {

class Display;

class Backend {
public:
    virtual ~Backend() = default;

    // Shows the display as it is now. Called before every wait for a key and
    // by Pc::present(); a backend compares Display::version() to skip work.
    virtual void present(const Display& display) = 0;

    // A key in the form of platform/pc.h keys::; blocks when wait is true.
    // Returns "" when wait is false and no key is pending. May throw
    // ScriptEnded (headless: the script is used up at a wait).
    virtual std::string readKey(bool wait) = 0;
    // Empties the key buffer.
    virtual void flushKeys() = 0;

    // Sound: a tone of the given frequency and length in seconds (it takes
    // that time), and the beep.
    virtual void tone(double frequencyHz, double seconds) = 0;
    virtual void beep() = 0;
    // Waits up to seconds or until a key is pressed (the key is consumed).
    virtual void pause(double seconds) = 0;

    // Hands the device to a child process and takes it back afterwards.
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setTitle(const std::string& title) {}

    // True when the keys come from a script rather than a person: child
    // processes then get no terminal input (an interactive shell would wait
    // for ever).
    virtual bool scripted() const { return false; }

    // The reason the program cannot go on, given just before finish(); it
    // goes to standard error as well. A backend whose user may not see
    // standard error (a window started from the desktop menu) shows it.
    virtual void showFailure(const std::string& message) {}

    // Called once at the end of the run, also after an error: restore the
    // terminal, write the dumps.
    virtual void finish(const Display& display) {}
};

}  // namespace koru
