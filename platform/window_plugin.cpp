// makeWindowBackend() of the programs: the window backend of the plugin
// koru-window.so (platform/plugin.h), loaded at the first call.
#include "platform/window_plugin.h"

#include <memory>
#include <string>

#include "platform/backend_factory.h"
#include "platform/pc.h"
#include "platform/plugin.h"

namespace koru {

std::unique_ptr<Backend> makeWindowBackend() {
    std::string error;
    auto entry = reinterpret_cast<WindowPluginEntry>(pluginEntry(kWindowPlugin, kWindowPluginEntry, &error));
    if (!entry) throw FatalError("the window display is not available: " + error);
    return std::unique_ptr<Backend>(entry());
}

}  // namespace koru
