// runProgram: the platform options, the choice of backend, the run of a
// program's body and the dumps written on every way out.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/backend.h"
#include "platform/backend_table.h"
#include "platform/command_line.h"
#include "platform/file_read.h"
#include "platform/key_script.h"
#include "platform/pc.h"
#include "platform/pc_access.h"
#include "platform/png.h"
#include "platform/printable.h"
#include "platform/printer_render.h"
#include "platform/screen_dump.h"
#include "platform/terminal_graphics.h"
#include "platform/write_faults.h"

namespace koru {

namespace {

// A message longer than this is cut in its middle (each item in it is cut
// where it is put in; this holds whatever a message quotes).
constexpr size_t kLongestMessage = 1000;

// Holds one run's command line. An empty string means the option was not given, but the two key
// options are optionals, so that --keys '' still counts as a script and not as its absence.
struct RunOptions {
    std::optional<std::string> keys;      // --keys
    std::optional<std::string> keysFile;  // --keys-file
    std::string screenText;
    std::string screenPng;
    PrinterOptions printer;
    // Only the two paths are set from options; pngDpi keeps its default of 144, the figure the
    // help text gives for --printer-png.
    PrinterPictures printerPictures;  // --printer-pdf, --printer-png
    std::string soundLog;
    std::string display;  // "", terminal, window, headless
    std::string terminalGraphics;  // --terminal-graphics: "" (auto), braille, sixel, kitty
    bool help = false;
    bool version = false;
};

// Each name here needs a branch in parseOptions, since a name without one would pass through there
// with no effect. --help and --version are not listed; parseOptions takes them from fields of
// their own in the parsed line.
constexpr KnownOption kOptions[] = {
    {"keys", true},        {"keys-file", true},   {"screen-text", true},     {"screen-png", true},
    {"printer", true},     {"printer-command", true}, {"printer-pdf", true}, {"printer-png", true},
    {"sound-log", true},   {"display", true},     {"terminal-graphics", true},
};

// Must begin with the seven letters PROGRAM: runProgram replaces exactly the first seven
// characters with the program's name before it prints a usage error.
const char* const kSynopsis = "PROGRAM [--keys 'SCRIPT' | --keys-file FILE] [--display NAME] [OPTION VALUE]...";

#if KORU_WEB
// The options of the devices the browser build has not, and why.
struct AbsentOption {
    const char* name;
    const char* why;
};
// These names stay in kOptions as well, so that parseOptions meets them and can answer with the
// reason, as in "--terminal-graphics is absent in the browser build (there is no terminal; the
// page shows the screen)".
constexpr AbsentOption kAbsentInBrowser[] = {
    {"printer-command", "there are no child programs; the printouts go to the --printer file, which the page downloads"},
    {"printer-pdf", "the printout pictures are a plugin; the page downloads the printer's bytes"},
    {"printer-png", "the printout pictures are a plugin; the page downloads the printer's bytes"},
    {"terminal-graphics", "there is no terminal; the page shows the screen"},
};
#endif

// Turns the arguments into RunOptions and throws UsageError at the first thing wrong. Values are
// stored in the order of line.options, so a later one for the same name replaces the earlier. The
// checks here also run when --help is given, because runProgram looks at the help flag only after
// this returns.
RunOptions parseOptions(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv, kOptions);
    if (!line.operands.empty())
        throw UsageError("unexpected argument '" + shortItem(line.operands.front()) +
                         "' (the program takes no arguments)");
    RunOptions o;
    o.help = line.help;
    o.version = line.version;
    for (const ParsedOption& p : line.options) {
        const std::string& n = p.name;
#if KORU_WEB
        // Tested before the value is stored, so an absent device stops the run instead of being
        // quietly ignored.
        for (const AbsentOption& absent : kAbsentInBrowser)
            if (n == absent.name)
                throw UsageError("--" + n + " is absent in the browser build (" + absent.why + ")");
#endif
        // Assigning makes the optional hold a value even when the text is empty, which the check
        // for both key options and runProgram rely on.
        if (n == "keys") o.keys = p.value;
        else if (n == "keys-file") o.keysFile = p.value;
        else if (n == "screen-text") o.screenText = p.value;
        else if (n == "screen-png") o.screenPng = p.value;
        else if (n == "printer") o.printer.file = p.value;
        else if (n == "printer-command") o.printer.command = p.value;
        else if (n == "printer-pdf") o.printerPictures.pdf = p.value;
        else if (n == "printer-png") o.printerPictures.pngPrefix = p.value;
        else if (n == "sound-log") o.soundLog = p.value;
        else if (n == "terminal-graphics") {
            o.terminalGraphics = p.value;
            bool valid = true;
            // Called only for its verdict in valid; the result is dropped. The name itself travels
            // on as text in the BackendRequest.
            terminalGraphicsNamed(o.terminalGraphics, &valid);
            if (!valid)
                throw UsageError("--terminal-graphics must be auto, braille, sixel or kitty, not '" +
                                 shortItem(o.terminalGraphics) + "'");
        } else if (n == "display") {
            o.display = p.value;
            // Checking the name here makes a wrong one a usage error, and lets runProgram look it
            // up again without a failure case of its own.
            if (!findBackend(o.display))
                throw UsageError("--display must be " + backendNames() + ", not '" + shortItem(o.display) + "'");
        }
    }
    // Tests whether the options were given, not whether they hold text, so --keys '' together with
    // --keys-file is refused too. At most one script is therefore parsed later.
    if (o.keys && o.keysFile) throw UsageError("give either --keys or --keys-file, not both");
    return o;
}

// The display list and the default printer file are taken from backendHelp() and
// kDefaultPrinterFile and follow changes there. The other options are described by hand and have
// to be kept in step with kOptions and parseOptions.
void printHelp(const ProgramInfo& info) {
    std::cout << "Usage: " << info.name << " [OPTION]...\n"
              << info.summary << "\n\n"
              << "The program itself takes no arguments; these options choose how its PC is shown\n"
                 "and driven.\n\n"
                 "  --display NAME        where the PC is shown:\n"
              << backendHelp()
              << "                        Default: terminal when standard input and output\n"
                 "                        are a terminal; else the window when there is a\n"
                 "                        desktop (DISPLAY or WAYLAND_DISPLAY); headless when\n"
                 "                        keys are scripted. Closing the window ends the\n"
                 "                        program as Ctrl-C does.\n"
                 "  --terminal-graphics NAME  how the terminal shows the graphics modes: auto\n"
                 "                        (default; asks the terminal), sixel or kitty (the true\n"
                 "                        pixels), braille (dots in characters, any terminal).\n"
                 "                        KORU_TERMINAL_GRAPHICS sets the same.\n"
                 "  --keys 'SCRIPT'       run with these keys instead of a person's (headless\n"
                 "                        unless --display names another display). SCRIPT is\n"
                 "                        tokens separated by blanks: key names Enter Esc Up\n"
                 "                        Down Left Right PgUp PgDn Home End Ins Del Backspace\n"
                 "                        Tab Space F1..F10 (any case); \"text\" typed one\n"
                 "                        character at a time; snap (add the screen to the\n"
                 "                        text dump as it is when the next key is taken). A ~\n"
                 "                        before a key or text presses it while\n"
                 "                        the program is busy: it also reaches the next check\n"
                 "                        for a pending key. When the program waits and the\n"
                 "                        script is used up, the run ends with status 0.\n"
                 "  --keys-file FILE      the script from a file (lines starting with # are\n"
                 "                        comments).\n"
                 "  --screen-text FILE    the screen as UTF-8 text, one line per row (in a\n"
                 "                        graphics mode its text); every snap and the final\n"
                 "                        screen, each followed by a line holding a form feed.\n"
                 "  --screen-png FILE     the final screen as a PNG of its pixels.\n"
                 "  --printer FILE        where the printer port LPT1 writes, each printout\n"
                 "                        appended (default: "
              << kDefaultPrinterFile
              << " in the current directory).\n"
                 "  --printer-command CMD each printout piped to the standard input of CMD\n"
                 "                        (for example 'lpr -o raw').\n"
                 "  --printer-pdf FILE    every printout rendered as a 9-pin dot-matrix printer\n"
                 "                        prints it: FILE holds the printouts of the run, each\n"
                 "                        from a new 8.5 x 11 inch page, rewritten as each one\n"
                 "                        ends. Without --printer or --printer-command no\n"
                 "                        LPT1 file is written.\n"
                 "  --printer-png PREFIX  the same as pictures of 144 dpi, one a page:\n"
                 "                        PREFIX-1.png, PREFIX-2.png, ... (koru-print renders\n"
                 "                        a saved LPT1 file the same way).\n"
                 "  --sound-log FILE      one line per sound: 'beep', or 'tone HZ TICKS'.\n"
                 "  --help, --version\n"
                 "An option's value may follow it (--keys 'Enter') or an equals sign\n"
                 "(--keys='Enter').\n\n"
                 "Drive letters: a name such as C:\\DATA\\FILE.DAT takes its folder from the\n"
                 "drive map, the file named by the environment variable KORU_DRIVES, else\n"
                 "KORU.DRV in the current directory when it exists. It holds lines\n"
                 "LETTER=folder (for example C=/home/me/circuits); a relative folder is taken\n"
                 "from the map's own folder. Without a map, or for a letter it does not name,\n"
                 "the drive is the current directory. Names are matched without regard to case.\n\n"
                 "Fonts: text in the graphics modes and in the PNGs is drawn with the\n"
                 "Uni2-VGA8/14/16 console fonts (package console-setup-linux), built into\n"
                 "the program.\n\n"
                 "Failing writes (for tests): with KORU_FAIL_WRITES=1 every file the program\n"
                 "writes and every printout fails as on a full disk; KORU_FAIL_WRITES=NAME,...\n"
                 "fails only the files matching these names (DATAFILE.DAT, CARD____.DAT, *.SNS,\n"
                 "*.GRF, *.PNG, *.PDF) and, with LPT1 among them, the printouts. The old files\n"
                 "stay whole.\n\n"
                 "Exit status: 0 at the program's end and when a key script is used up; 1 when\n"
                 "the program cannot go on or its key script is wrong; 2 when an option is wrong\n"
                 "(one line on standard error); 130 after an interrupt.\n";
#if KORU_WEB
    // The general text above still describes the absent options, so the browser build corrects it
    // with this closing paragraph.
    std::cout << "\nIn the browser build the display is the page (--display web, the default, also\n"
                 "under --keys) or headless; the terminal, the window, signals, plugins and child\n"
                 "programs are absent, and so are --printer-command, --printer-pdf, --printer-png,\n"
                 "--terminal-graphics and PNG files (--screen-png).\n";
#endif
}

// Reads the key script for --keys-file. A file that cannot be read is a FatalError and not a
// UsageError, so runProgram reports it without the synopsis and returns kExitFailure.
std::string readWholeFile(const std::string& path) {
    std::string why;
    std::optional<std::string> bytes = readRegularFile(path, &why);
    if (!bytes) throw FatalError("cannot read the key file " + shortItem(path) + ": " + why);
    // The mark some editors put at the start of a file would otherwise become part of the script's
    // first token. The result is a string of its own, independent of the local bytes.
    return std::string(withoutByteOrderMark(*bytes));
}

// A non-empty KORU_DRIVES decides alone: KORU.DRV is then not looked at, even if the named map
// fails to load. A variable set to nothing counts as unset. A map that exists but cannot be loaded
// ends the run before the program's body starts.
void loadDriveMap(DosFiles& files) {
    std::string error;
    const char* env = std::getenv("KORU_DRIVES");
    if (env && *env) {
        if (!files.loadDriveMap(env, &error)) throw FatalError("drive map (KORU_DRIVES): " + error);
        return;
    }
    // With an error code exists() reports trouble by returning false instead of throwing, so a
    // KORU.DRV that cannot be looked up is treated as no map.
    std::error_code ec;
    if (std::filesystem::exists("KORU.DRV", ec) && !files.loadDriveMap("KORU.DRV", &error))
        throw FatalError("drive map: " + error);
}

// The files named on the command line are the ones of the folder the program
// was started in, even when the program then works in another data folder.
void anchorToStartFolder(RunOptions& o) {
    // Started in /home/me, "out.txt" becomes "/home/me/out.txt", and the picture prefix "shots/p"
    // becomes "/home/me/shots/p". An empty path must stay empty, as that marks an option not
    // given. The key file is left out because it is read before the body can change folder, and
    // the printer command because it is not a path.
    for (std::string* path : {&o.screenText, &o.screenPng, &o.printer.file, &o.printerPictures.pdf,
                              &o.printerPictures.pngPrefix, &o.soundLog})
        if (!path->empty()) *path = std::filesystem::absolute(*path).string();
}

}  // namespace

// Works in three stages. Options and key script are settled first, and errors or --help return
// before a backend exists. Then the Pc is built and the body run, with whatever it throws turned
// into a status and a message. Last, the display is finished, the dumps are written and the
// messages printed, in that order for each kind of ending.
int runProgram(int argc, char** argv, const ProgramInfo& info, const std::function<void(Pc&)>& body) {
    const std::string name = info.name;
    RunOptions opts;
    std::optional<std::vector<ScriptItem>> script;
    try {
        opts = parseOptions(argc, argv);
        anchorToStartFolder(opts);
        // Answered before the key script is read, so --help works even beside a --keys-file that
        // does not exist.
        if (opts.help) {
            printHelp(info);
            return 0;
        }
        if (opts.version) {
            std::cout << versionLine(name) << "\n";
            return 0;
        }
        if (opts.keys) script = parseKeyScript(*opts.keys, "--keys");
        if (opts.keysFile) script = parseKeyScript(readWholeFile(*opts.keysFile), *opts.keysFile);
    } catch (const UsageError& e) {
        std::string synopsis = kSynopsis;
        synopsis.replace(0, 7, name);
        std::cerr << usageErrorLine(name, synopsis, e.what()) << "\n";
        return kExitUsage;
    } catch (const FatalError& e) {  // a key file that cannot be read
        std::cerr << name << ": " << e.what() << "\n";
        return kExitFailure;
    } catch (const KeyScriptError& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return kExitFailure;
    }

    // The snapshots of the text dump; the Pc they read is made below.
    std::vector<std::string> snapshots;
    // Null while there is no Pc to read: before it is built and again before it is destroyed. A
    // snap at such a time is ignored.
    Pc* running = nullptr;
    // Captures the locals by reference; they are declared before pc, so they outlive it and the
    // backend it owns.
    auto onSnap = [&] {
        if (running) snapshots.push_back(screenText(running->display()));
    };

    // Declared outside the try block so that the screen can still be read after an exception has
    // ended the body.
    std::unique_ptr<Pc> pc;
    std::string failure;
    int status = 0;
    try {
        // The script goes in as a pointer to the local above, null when no keys were given.
        const BackendRequest request{opts.terminalGraphics, script ? &*script : nullptr, onSnap};
        // A display named by the user is taken without asking whether it is available. Otherwise
        // the first entry of the table that says it is available wins, so the order of the table
        // is the order of preference.
        const BackendChoice* choice = opts.display.empty() ? nullptr : findBackend(opts.display);
        for (const BackendChoice& b : backendTable())
            if (!choice && b.available(request)) choice = &b;
        // Reached only without --display, since parseOptions has refused unknown names. There is
        // no Pc yet, so the closing stage skips the dumps and only prints this message.
        if (!choice) {
            throw FatalError(
                "not a terminal; use --keys 'SCRIPT' (or --keys-file FILE) for a run without one, "
                "see --help");
        }
        std::unique_ptr<Backend> backend = choice->make(request);
        pc = std::make_unique<Pc>(std::move(backend), name);
        running = pc.get();
        loadDriveMap(pc->files());
        // Temporary files that a killed run left in the current directory.
        removeStaleTemporaries(".");
        std::unique_ptr<PrinterPort> printer = makePrinter(opts.printer, opts.printerPictures);
        // Has to happen while the printer is still held here, because setPrinter below moves it
        // into the Pc.
        if (const char* faults = std::getenv("KORU_FAIL_WRITES"))
            applyWriteFaults(parseWriteFaults(faults), pc->files(), printer);
        PcAccess::setPrinter(*pc, std::move(printer));
        if (!opts.soundLog.empty()) {
            // Mode "w" empties an earlier log, so the file holds the sounds of this run alone.
            std::FILE* log = std::fopen(opts.soundLog.c_str(), "w");
            if (!log) throw FatalError("cannot write the sound log " + opts.soundLog + ": " + std::strerror(errno));
            PcAccess::setSoundLog(*pc, log);
        }
        body(*pc);
    } catch (const ScriptEnded&) {
        // Running out of scripted keys is a normal end, the same as the body returning.
        status = 0;
    } catch (const Interrupted&) {
        // 128 plus 2, the number of SIGINT: the status shells give for a program ended by Ctrl-C.
        status = 130;
    } catch (const FatalError& e) {
        // The text is only kept here; it is printed once the display has been finished and the Pc
        // is gone.
        failure = e.what();
        status = 1;
    } catch (const std::exception& e) {
        failure = std::string("internal error: ") + e.what();
        status = 1;
    } catch (...) {
        failure = "internal error";
        status = 1;
    }

    // Collected instead of printed at once, so that one failed dump does not stop the next and the
    // messages come after the display is finished.
    std::vector<std::string> dumpErrors;
    std::string exitNote;
    // Null when no backend was chosen or building one failed; there is then no screen to show or
    // dump.
    if (pc) {
        if (!failure.empty()) {
            // An exception here is dropped because the same failure is still printed on standard
            // error below, and finish must get its turn.
            try {
                PcAccess::backend(*pc).showFailure(name + ": " + shortItem(failure, kLongestMessage));
            } catch (...) {
            }
        }
        try {
            PcAccess::backend(*pc).finish(pc->display());
        } catch (const std::exception& e) {
            dumpErrors.push_back(std::string("restoring the display: ") + e.what());
        } catch (...) {
        }
        // Copied out now, as the Pc is destroyed before the note is printed.
        exitNote = pc->exitNote();
        std::string error;
        if (!opts.screenText.empty()) {
            std::string text;
            // The final screen is added as one more snapshot, so two snaps give a file of three
            // screens and a run without snaps a file of one.
            snapshots.push_back(screenText(pc->display()));
            for (const auto& s : snapshots) text += s + kScreenSeparator;
            if (!writeFileAtomically(opts.screenText, text, &error)) dumpErrors.push_back(error);
        }
        if (!opts.screenPng.empty() && !writeScreenPng(pc->display(), opts.screenPng, &error))
            dumpErrors.push_back(error);
        // Cleared first, so that a snap during the destruction cannot read a Pc that is being
        // taken apart.
        running = nullptr;
        // Done here and not at the end of the function, so that the last printout is ended before
        // the closing messages appear.
        pc.reset();  // closes the printer job and the sound log
    }
    // Quoted file contents must not reach the terminal as control sequences.
    if (!failure.empty()) std::cerr << name << ": " << shortItem(failure, kLongestMessage) << "\n";
    else if (!exitNote.empty()) std::cout << name << ": " << shortItem(exitNote, kLongestMessage) << "\n";
    for (const auto& e : dumpErrors) std::cerr << name << ": " << e << "\n";
    // A failed dump turns success into 1 but leaves other results alone: an interrupted run still
    // returns 130.
    if (!dumpErrors.empty() && status == 0) status = 1;
    return status;
}

}  // namespace koru
