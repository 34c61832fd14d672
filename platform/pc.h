// The PC a program runs on: display, keyboard, speaker, clock, printer port,
// files and command processor, behind one object. A program gets a Pc from
// runProgram() and never learns which backend (terminal, window, headless)
// shows its screen and delivers its keys.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/dos_files.h"
#include "platform/printer_port.h"

namespace koru {

// Key codes as the programs test them: one character, or a zero byte
// followed by the scan-code character for an extended key.
namespace keys {
inline const std::string kUp{"\0H", 2};
inline const std::string kDown{"\0P", 2};
inline const std::string kLeft{"\0K", 2};
inline const std::string kRight{"\0M", 2};
inline const std::string kPgUp{"\0I", 2};
inline const std::string kPgDn{"\0Q", 2};
inline const std::string kHome{"\0G", 2};
inline const std::string kEnd{"\0O", 2};
inline const std::string kF1{"\0;", 2};
inline const std::string kF2{"\0<", 2};
inline const std::string kEnter{"\r"};
inline const std::string kEsc{"\x1b"};
inline const std::string kBackspace{"\b"};
inline const std::string kTab{"\t"};
inline bool isExtended(const std::string& k) { return k.size() == 2 && k[0] == '\0'; }
// The last character of a key code (what the graph screens compare).
inline char last(const std::string& k) { return k.empty() ? '\0' : k.back(); }
}  // namespace keys

// Thrown by a wait for a key when the key script is used up: the scripted
// run ends normally (dumps written, exit status 0).
struct ScriptEnded {};

// Thrown by a backend when the user interrupts the program (Ctrl-C,
// SIGTERM): the terminal is restored and the program exits with status 130.
struct Interrupted {};

// Thrown when the program cannot go on: the message is shown after the
// screen is restored and the program exits with status 1.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Backend;  // platform/backend.h

class Pc {
public:
    explicit Pc(std::unique_ptr<Backend> backend, std::string programName);
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Display& display() { return display_; }
    const std::string& programName() const { return programName_; }

    // ---- keyboard ----------------------------------------------------------
    // Blocks until a key is pressed. The screen is shown first.
    std::string waitKey();
    // A pending key or "" when none (never blocks).
    std::string pollKey();
    // Empties the keyboard buffer.
    void flushKeys();
    // Reads one typed line at the cursor with echo in the current colours;
    // Backspace edits, Enter ends (the Enter is not echoed as a line end).
    // maxLength limits what can be typed (0 = up to the end of the row; the
    // echo never goes past the end of the row, so it never scrolls). Only
    // printable characters are taken; Esc and extended keys are ignored.
    // The cursor is left after the text.
    std::string readLine(int maxLength = 0);

    // ---- speaker and clock -----------------------------------------------
    void beep();
    // A tone of frequencyHz for ticks clock ticks (18.2 a second); it takes
    // its time (the launcher's animation is paced by its tones). The screen
    // is shown first, so that an animation paced by tones is seen.
    void tone(double frequencyHz, double ticks);
    // Pauses up to seconds; a key press ends it early (the key stays pending
    // only if the backend cannot tell; it is consumed).
    void pause(double seconds);

    // ---- printer, files, command processor ---------------------------------
    PrinterPort& printer() { return *printer_; }
    DosFiles& files() { return files_; }
    // Runs a command line through the system's command processor (/bin/sh)
    // and waits. A program named without a folder is taken from the current
    // directory when it is there (name matched without regard to case). The terminal is handed to the child; the screen is redrawn
    // afterwards. Returns the exit status (127 when the shell found no such
    // command, 128 + n after signal n), or -1 when no process could be
    // started. In a scripted run the child's standard input is /dev/null.
    int runCommand(const std::string& commandLine);
    // Runs the user's interactive shell ($SHELL, else /bin/sh) and waits.
    // `greeting`, when given, is written as a line on the terminal the shell
    // gets (the program's own screen is put away while the shell runs).
    int runShell(const std::string& greeting = {});
    // True when a program of this name can be found (current directory or
    // the command search path).
    bool commandExists(const std::string& name) const;
    // False in the browser build, which starts no child program and no shell.
    static constexpr bool startsPrograms() {
#if KORU_WEB
        return false;
#else
        return true;
#endif
    }

    // Shows the current screen now (the waits do this themselves).
    void present();
    // Sets the title of the window backend (program and file name).
    void setTitle(const std::string& title);
    // A line said on the standard output when the program has ended and the
    // terminal is restored ("DATAFILE.DAT ... kept as DATAFILE.BAK"); the
    // exit status is not changed by it.
    void setExitNote(const std::string& note) { exitNote_ = note; }
    const std::string& exitNote() const { return exitNote_; }

private:
    std::unique_ptr<Backend> backend_;
    std::string programName_;
    Display display_;
    DosFiles files_;
    std::unique_ptr<PrinterPort> printer_;
    struct Extras;  // sound log and other run options (pc.cpp)
    std::unique_ptr<Extras> extras_;
    std::string exitNote_;
    friend class PcAccess;
};

// Program description for runProgram() and --help.
struct ProgramInfo {
    std::string name;     // "loopcheck"
    std::string summary;  // one line for --help
};

// Parses the platform options (--keys, --keys-file, --screen-text,
// --screen-png, --printer, --printer-command, --sound-log, --display,
// --help, --version, described in --help), builds the Pc with its backend, runs body,
// writes the dumps and restores the terminal on every path. Returns the
// exit status for main(): 0 normally and when a key script is used up,
// 1 after a FatalError, 2 after a bad option (platform/command_line.h), 130
// on an interrupt.
int runProgram(int argc, char** argv, const ProgramInfo& info,
               const std::function<void(Pc&)>& body);

}  // namespace koru
