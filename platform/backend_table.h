// The display backends a program can run on: one row each, read by the
// --display check, the --help text and the choice at start-up.
//
// The choice when --display is not given is the first row available for
// the run, in table order: the terminal when standard input and output are
// a terminal and no keys are scripted, the window when there is a desktop
// (DISPLAY or WAYLAND_DISPLAY) and no keys are scripted, headless when keys
// are scripted. A row chosen by name with a script runs the script through
// the headless backend in front of it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/key_script.h"

namespace koru {

// What a backend is made from.
struct BackendRequest {
    std::string terminalGraphics = "auto";      // --terminal-graphics
    const std::vector<ScriptItem>* script = nullptr;  // the keys; nullptr: a person's
    std::function<void()> onSnap;               // `snap` in the script
};

struct BackendChoice {
    std::string_view name;         // the --display value
    std::string_view description;  // what it shows the PC on
    bool (*available)(const BackendRequest& request);  // may be the default for this run
    std::unique_ptr<Backend> (*make)(const BackendRequest& request);
};

const std::vector<BackendChoice>& backendTable();
// nullptr when there is no such backend.
const BackendChoice* findBackend(std::string_view name);
// The names as a list for a message: "terminal, window or headless".
std::string backendNames();
// The rows for --help, one paragraph each: the name and its description,
// indented and wrapped within 80 columns.
std::string backendHelp();

}  // namespace koru
