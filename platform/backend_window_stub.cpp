// This build has no window backend.
#include "platform/backend_factory.h"
#include "platform/pc.h"

namespace koru {

std::unique_ptr<Backend> makeWindowBackend() {
    throw FatalError("the window display is not available in this build");
}

}  // namespace koru
