// CARD____.DAT, the display settings derived from it, the path of
// DATAFILE.DAT and the frequency unit label of the main screens.
//
// CARD____.DAT holds one line: graphicsMode, xScale, yScale, dataPath
// (three numbers and a quoted text, the item rules of common/data_items.h).
// koru writes it; the analysis programs read the copy in their current
// directory at start-up.
#pragma once

#include <string>
#include <string_view>

#include "common/network_function.h"

namespace koru {

class DosFiles;  // platform/dos_files.h

inline const std::string kSettingsFileName = "CARD____.DAT";

struct DisplaySettings {
    float graphicsMode = 2;  // 2, 3, 10 or 11
    float xScale = 1;        // from the 640-column reference layout
    float yScale = 1;        // from the 200-row reference layout
    std::string dataPath;    // plain prefix of the data file names ("" = here)
};

// What a program starts with. When CARD____.DAT is missing or cannot be
// read, `settings` are the CGA defaults (mode 2, scales 1, the current
// directory), `usedDefaults` is set and `note` says why in one line, for
// the program to show once. A graphics mode other than 2, 3, 10 and 11 is
// replaced by the CGA mode and scales (the data path is kept), also with a
// note.
//
// A data path that holds a control character (a NUL byte above all) is
// refused: the current directory is used, `dataPathRefused` is set and the
// note names the character.
struct SettingsRead {
    DisplaySettings settings;
    bool usedDefaults = false;
    bool dataPathRefused = false;
    std::string note;
};

// Reads CARD____.DAT in the current directory.
SettingsRead readDisplaySettings(const DosFiles& files);

// The four items from the bytes of a settings file; throws DataFileError.
DisplaySettings parseDisplaySettings(std::string_view bytes, const std::string& fileLabel);

// The line koru writes, e.g. 2,1,1,"" or 11,1,2.4,"C:\WORK\" and CR LF.
std::string displaySettingsBytes(const DisplaySettings& settings);

// Writes a settings file atomically; false with the reason on failure.
bool writeDisplaySettings(const DosFiles& files, const std::string& dosPath,
                          const DisplaySettings& settings, std::string* error = nullptr);

// dataPath followed directly by "DATAFILE.DAT" (or another name): no
// separator is put in, so "A:" gives "A:DATAFILE.DAT" and "C:\WORK\" gives
// "C:\WORK\DATAFILE.DAT".
std::string dataFilePath(const std::string& dataPath);
std::string dataFilePath(const std::string& dataPath, const std::string& fileName);

// The text row factor of the mode (platform/video_mode.h): 1.2 for the
// 30-row mode 11, otherwise 1 (also for a mode number that is not known).
float textRowFactor(float graphicsMode);

// The two forms of the frequency unit label (block entries 1 and 2):
// Prefix (loopcheck): "x 1KHz", "x 2.5KHz", "x 1 Hz", "x 1mHz"; entry 2 = 0
//   counts as 1. Entries outside 1E-15 ... below 1E+21 Hz, where the unit
//   list has no name, give the hertz value itself ("x 1E+22 Hz").
// Kilohertz (tolscan): entry 2 / 1000 followed by "KHz": "x 1KHz",
//   "x .05KHz", "x .001KHz".
// Both give "w/wo" when entry 1 is not 1.
enum class FrequencyLabelForm { Prefix, Kilohertz };
std::string buildFrequencyLabel(const ParameterBlock& params, FrequencyLabelForm form);

}  // namespace koru
