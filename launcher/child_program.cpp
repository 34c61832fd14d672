#include "launcher/child_program.h"

#include "common/screen_kit.h"
#include "launcher/launcher_sound.h"

namespace koru {

namespace {

// Exit status of a POSIX shell for a command it cannot find or execute.
constexpr int commandNotFound = 127;
constexpr int commandNotExecutable = 126;

const std::string notFoundReason =
    " no such program in the current directory or on the command search path.";

// The browser build has the four programs each in its own page; the page's
// choice of program above the screen starts them.
const std::string NoChildProgramsReason =
    " the browser build of KORU starts no other program and no shell.";

std::string failedReason(int status) {
    if (status == -1) return " no process could be started for it.";
    return " the command processor could not find or run it (exit status " + std::to_string(status) + ").";
}

// The message stays on the screen until a key is pressed, because koru
// redraws its menu at once after a child ends.
void reportNotStarted(Pc& pc, const LauncherState& state, const std::string& what,
                      const std::string& why) {
    Display& d = pc.display();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    writeAt(d, 11, 1, what);
    writeAt(d, 12, 1, why);
    writeAt(d, 14, 1, " Press a key to return to the Main Menu...");
    launcherBeep(pc, state);
    pc.flushKeys();
    pc.waitKey();
}

}  // namespace

std::string childNotFoundText(const std::string& name) { return " " + name + " cannot be started:"; }

bool startChildProgram(Pc& pc, const LauncherState& state, const std::string& name) {
    if (!Pc::startsPrograms()) {
        reportNotStarted(pc, state, childNotFoundText(name), NoChildProgramsReason);
        return false;
    }
    if (!pc.commandExists(name)) {
        reportNotStarted(pc, state, childNotFoundText(name), notFoundReason);
        return false;
    }
    int status = pc.runCommand(name);
    if (status == -1 || status == commandNotFound || status == commandNotExecutable) {
        reportNotStarted(pc, state, childNotFoundText(name), failedReason(status));
        return false;
    }
    return true;
}

void startShell(Pc& pc, const LauncherState& state) {
    if (!Pc::startsPrograms()) {
        reportNotStarted(pc, state, " The command shell cannot be started:", NoChildProgramsReason);
        return;
    }
    Display& d = pc.display();
    const std::string hint = "Type EXIT to return the Main Menu.";
    d.clear();
    d.print(hint);
    d.newLine();
    // The terminal the shell gets shows the hint too.
    int status = pc.runShell(hint);
    d.setMode(0);
    if (status == -1) reportNotStarted(pc, state, " The command shell cannot be started.", "");
}

}  // namespace koru
