// The web backend (the browser build only): the PC in a page. The screen's
// true pixels (platform/screen_picture.h) go to the page's canvas and its
// text to the element with id screen-text; keys come from the page's key
// queue, tones go to its Web Audio square waves. The page's side is
// web/device.js (the object Module.koru).
//
// A wait for a key sleeps (emscripten_sleep under ASYNCIFY) until the page
// queues one, so the browser keeps running. Under a key script the headless
// backend wraps this one: the keys come from the script and no time passes.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace koru {

// scripted: the keys come from a script (the virtual clock: tones are not
// played and take no time).
std::unique_ptr<Backend> makeWebBackend(bool scripted);

}  // namespace koru
