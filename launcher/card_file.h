// CARD____.DAT as the launcher reads and writes it (the line itself is
// common/settings.h's): read from the current directory, written into the
// data directory and then into the current directory.
#pragma once

#include <string>

#include "common/settings.h"
#include "platform/pc.h"

namespace koru {

inline const std::string kCardFileName = kSettingsFileName;

// Reads CARD____.DAT from the current directory, dataPath in upper case.
// A missing or unreadable file gives mode 2, scales 1 and an empty path
// (so the menus preselect their first items); returns false then. A data
// path holding a control character is refused (empty path) and `refusal`
// gets the message ("" otherwise).
bool readCardFile(Pc& pc, DisplaySettings& settings, std::string* refusal = nullptr);

// Writes the file into the data directory (dataPath followed directly by
// the name). False, with the reason, when it cannot be created there.
bool writeDataCardFile(Pc& pc, const DisplaySettings& settings, std::string* error);
// Writes the copy in the current directory.
bool writeCurrentCardFile(Pc& pc, const DisplaySettings& settings, std::string* error);

}  // namespace koru
