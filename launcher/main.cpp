// koru: the launcher of the suite. Title, video card and data drive
// selection (stored in CARD____.DAT), and the main menu that starts the
// circuit programs and a shell.
#include "launcher/launcher.h"

int main(int argc, char** argv) {
    return koru::runProgram(argc, argv,
                            {"koru", "the KORU launcher: title, video card and data drive, main menu"},
                            [](koru::Pc& pc) {
                                koru::LauncherState state;
                                koru::runLauncher(pc, state);
                            });
}
