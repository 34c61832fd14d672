/*
 * Keeps the backends of this build in one table and answers lookups, name lists and help text from
 * it, so that a new row shows up in all of them. Each row pairs a test for being the default with
 * a maker, and both get everything they need from the request. The device rows pass what they make
 * through one helper, which puts the headless backend in front when there is a script.
 */
#include "platform/backend_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/backend_factory.h"
#include "platform/backend_headless.h"
#if KORU_WEB
#include "platform/backend_web.h"
#endif
#include "platform/word_wrap.h"

namespace koru {

namespace {

#if !KORU_WEB
// A desktop to open the window on.
bool desktopPresent() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        // A variable that is set but empty counts as no desktop.
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}
#endif

// A device backend, driven by the script when there is one.
std::unique_ptr<Backend> scripted(std::unique_ptr<Backend> device, const BackendRequest& r) {
    if (!r.script) return device;
    // The keys and the callback are copied, so the backend does not depend on the request's list
    // afterwards.
    return makeHeadlessBackend(*r.script, r.onSnap, std::move(device));
}

}  // namespace

const std::vector<BackendChoice>& backendTable() {
    // Built at the first call and never changed, so the row pointers findBackend returns stay
    // valid. The makers capture nothing, as plain function pointers require.
    static const std::vector<BackendChoice> table = {
#if KORU_WEB
        // The browser build has the page alone (and headless): always the
        // default, under a key script too.
        {"web", "the page's canvas (the browser build)", [](const BackendRequest&) { return true; },
         [](const BackendRequest& r) { return scripted(makeWebBackend(r.script != nullptr), r); }},
#else
        {"terminal", "the terminal it runs in, the graphics as sixel, kitty or braille",
         [](const BackendRequest& r) { return !r.script && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); },
         [](const BackendRequest& r) { return scripted(makeTerminalBackend(r.terminalGraphics), r); }},
        {"window", "a window on the desktop (the SDL2 plugin)",
         [](const BackendRequest& r) { return !r.script && desktopPresent(); },
         [](const BackendRequest& r) { return scripted(makeWindowBackend(), r); }},
#endif
        {"headless", "no screen: the keys of a script, the screen in the dumps",
         [](const BackendRequest& r) { return r.script != nullptr; },
         [](const BackendRequest& r) {
             // Chosen by name without a script, it gets an empty one, and the first wait for a key
             // ends the run.
             return makeHeadlessBackend(r.script ? *r.script : std::vector<ScriptItem>{}, r.onSnap);
         }},
    };
    return table;
}

const BackendChoice* findBackend(std::string_view name) {
    for (const BackendChoice& b : backendTable())
        if (b.name == name) return &b;
    return nullptr;
}

std::string backendNames() {
    const std::vector<BackendChoice>& table = backendTable();
    std::string out;
    for (size_t i = 0; i < table.size(); ++i) {
        // The last name is joined by "or", so two rows give "web or headless" without a comma.
        if (i > 0) out += i + 1 == table.size() ? " or " : ", ";
        out += table[i].name;
    }
    return out;
}

std::string backendHelp() {
    constexpr size_t indent = 26, nameWidth = 10, width = 80;
    std::string out;
    for (const BackendChoice& b : backendTable()) {
        std::string name(b.name);
        // Pads to 10 columns, or one past a longer name, so a space always follows it. "terminal"
        // leaves 80 - 26 - 10 = 44 columns for the description.
        name.resize(std::max(nameWidth, name.size() + 1), ' ');
        const std::vector<std::string> lines = wrapWords(std::string(b.description), int(width - indent - name.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            out += std::string(indent, ' ') + (i == 0 ? name : std::string(name.size(), ' ')) + lines[i] + "\n";
        }
    }
    return out;
}

}  // namespace koru
