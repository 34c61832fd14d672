#include "launcher/card_file.h"

#include "launcher/selections.h"

namespace koru {

bool readCardFile(Pc& pc, DisplaySettings& settings, std::string* refusal) {
    // A missing or malformed file gives the defaults with an empty path;
    // koru writes a new file after the selections, so nothing is said. A
    // data path refused for a control character is said.
    SettingsRead read = readDisplaySettings(pc.files());
    settings = read.settings;
    settings.dataPath = upperCase(settings.dataPath);
    if (refusal) *refusal = read.dataPathRefused ? read.note : std::string();
    return !read.usedDefaults && !read.dataPathRefused;
}

bool writeDataCardFile(Pc& pc, const DisplaySettings& settings, std::string* error) {
    return writeDisplaySettings(pc.files(), settings.dataPath + kCardFileName, settings, error);
}

bool writeCurrentCardFile(Pc& pc, const DisplaySettings& settings, std::string* error) {
    return writeDisplaySettings(pc.files(), kCardFileName, settings, error);
}

}  // namespace koru
