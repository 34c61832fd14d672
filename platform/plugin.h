// The parts of the programs that need the desktop's large libraries (the
// window through SDL2, the printout pictures through cairo) are shared
// libraries of their own, loaded only when a run asks for them, so that a
// run in the terminal or headless loads neither.
//
// A plugin NAME is the file NAME.so, looked for beside the executable (the
// build folder) and then in ../lib/koru/ from it (an installed tree:
// <prefix>/bin/loopcheck finds <prefix>/lib/koru/NAME.so). Nothing in the
// environment chooses the folder. A plugin is loaded once and stays loaded.
//
// A plugin links none of the suite's own libraries: the functions of the
// platform it calls are those of the executable (which exports them), so
// that there is one copy of each in the process.
#pragma once

#include <string>

namespace koru {

// The plugin's entry `symbol`; nullptr, with the reason in *error (the
// folders looked in, or the loader's message), when it cannot be had.
void* pluginEntry(const std::string& name, const char* symbol, std::string* error);

// Another folder to look in first (the test programs of the build tree,
// which are not beside the plugins).
void addPluginFolder(const std::string& folder);

}  // namespace koru
