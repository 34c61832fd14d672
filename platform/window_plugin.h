// The entry of the window plugin (koru-window.so, platform/window/): makes
// the window backend, or throws FatalError as makeWindowBackend() does.
#pragma once

#include "platform/backend.h"

namespace koru {
inline constexpr const char* kWindowPlugin = "koru-window";
inline constexpr const char* kWindowPluginEntry = "koru_make_window_backend";
using WindowPluginEntry = Backend* (*)();
}  // namespace koru
