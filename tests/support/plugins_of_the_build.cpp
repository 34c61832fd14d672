// A test program (test_platform, terminal_demo) is in a folder of its own:
// it loads the plugins from the build folder, where the programs are.
#include "platform/plugin.h"

namespace {
const bool kPluginFolderAdded = (koru::addPluginFolder(KORU_BIN_DIR), true);
}  // namespace
