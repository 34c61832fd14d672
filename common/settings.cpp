/*
 * Loads and saves the display settings, one line holding graphics mode, two scales and data path,
 * and derives file names, the row factor and the frequency label. Reading does not fail outright:
 * readDisplaySettings replaces what it cannot use with defaults and reports that through a note
 * and flags. parseDisplaySettings and displaySettingsBytes must keep the same item order, or a
 * saved file would be read back wrongly.
 */
#include "common/settings.h"

#include <cmath>
#include <optional>

#include "common/data_items.h"
#include "common/number_format.h"
#include "platform/dos_files.h"
#include "platform/printable.h"
#include "platform/video_mode.h"

namespace koru {
namespace {

const char* const kDefaultsUsed = "CGA screen and current directory used";

// The general form without its trailing blank: " 2.5", "-5", " .05".
std::string signedNumber(float value) {
    std::string s = formatSingle(value);
    // Relies on formatSingle ending in a blank; without one this would cut off the last digit.
    s.pop_back();
    return s;
}

}  // namespace

// Lets DataFileError pass to the caller; readDisplaySettings catches it and falls back to
// defaults.
DisplaySettings parseDisplaySettings(std::string_view bytes, const std::string& fileLabel) {
    ItemReader r{std::string(bytes), fileLabel};
    r.expectLines(1);
    DisplaySettings s;
    s.graphicsMode = r.readSingle();
    s.xScale = r.readSingle();
    s.yScale = r.readSingle();
    s.dataPath = r.readText();
    return s;
}

SettingsRead readDisplaySettings(const DosFiles& files) {
    SettingsRead result;
    std::string why;
    std::optional<std::string> bytes = files.read(kSettingsFileName, &why);
    if (!bytes) {
        result.usedDefaults = true;
        result.note = kSettingsFileName + (files.exists(kSettingsFileName) ? " unreadable (" + why + "): "
                                                                         : std::string(" not found: ")) +
                      kDefaultsUsed;
        return result;
    }
    try {
        result.settings = parseDisplaySettings(*bytes, kSettingsFileName);
    } catch (const DataFileError& e) {
        result.settings = DisplaySettings{};
        result.usedDefaults = true;
        result.note = std::string(e.what()) + "; " + kDefaultsUsed;
        return result;
    }
    if (!findGraphicsMode(result.settings.graphicsMode)) {
        result.note = kSettingsFileName + " line 1, item 1: graphics mode " +
                      plainSingle(result.settings.graphicsMode) +
                      " is not 2, 3, 10 or 11; CGA screen used";
        // Saved first because the reset wipes it: the scales go back to their defaults together
        // with the mode, but the user's data path is kept.
        const std::string dataPath = result.settings.dataPath;
        result.settings = DisplaySettings{};
        result.settings.dataPath = dataPath;
        result.usedDefaults = true;
    }
    // A control character (a NUL above all) in the path would make every
    // file name built from it name some other file: the path is refused.
    const size_t bad = firstControlCharacter(result.settings.dataPath);
    if (bad != std::string::npos) {
        // Short enough for the legend row with "  Press a key...".
        result.note = kSettingsFileName + ": control character " +
                      printableText(result.settings.dataPath.substr(bad, 1)) + " in the data path: refused";
        // With the path empty, dataFilePath yields the bare file name. usedDefaults is not set by
        // this; dataPathRefused reports it separately.
        result.settings.dataPath.clear();
        result.dataPathRefused = true;
    }
    return result;
}

std::string displaySettingsBytes(const DisplaySettings& settings) {
    ItemWriter w;
    w.writeSingle(settings.graphicsMode);
    w.writeSingle(settings.xScale);
    w.writeSingle(settings.yScale);
    w.writeText(settings.dataPath);
    w.endLine();
    return w.bytes();
}

// error may be null and is left untouched on success, so the return value is what tells the
// outcome.
bool writeDisplaySettings(const DosFiles& files, const std::string& dosPath,
                          const DisplaySettings& settings, std::string* error) {
    std::string reason;
    if (!files.writeAtomic(dosPath, displaySettingsBytes(settings), &reason)) {
        if (error) {
            *error = dosPath + " was not written: " +
                     (reason.empty() ? "write failed" : files.writeFailureReason(dosPath, reason));
        }
        return false;
    }
    return true;
}

// No separator is inserted, so dataPath must end with its own: "C:\NET\" works, while "C:\NET"
// would give "C:\NETDATAFILE.DAT".
std::string dataFilePath(const std::string& dataPath) { return dataPath + "DATAFILE.DAT"; }

std::string dataFilePath(const std::string& dataPath, const std::string& fileName) {
    return dataPath + fileName;
}

float textRowFactor(float graphicsMode) {
    const VideoMode* mode = findGraphicsMode(graphicsMode);
    return mode ? mode->textRowFactor : 1.0f;
}

std::string buildFrequencyLabel(const ParameterBlock& params, FrequencyLabelForm form) {
    if (params[BlockEntry::FrequencyMode] != 1) return "w/wo";
    if (form == FrequencyLabelForm::Kilohertz) {
        // 2500 hertz gives "x 2.5KHz"; the blank is the sign position of a positive number.
        return "x" + signedNumber(params[BlockEntry::NormalizingFrequency] / 1000.0f) + "KHz";
    }
    static const char* const units[] = {"fHz", "pHz", "nHz", "UHz", "mHz", " Hz",
                                        "KHz", "MHz", "GHz", "THz", "PHz", "EHz"};
    constexpr int unitCount = 12;
    float f = params[BlockEntry::NormalizingFrequency];
    // An entry of 0 is labelled as 1 hertz, "x 1 Hz".
    if (f == 0) f = 1;
    const float hertz = f;
    // Index of " Hz"; each step up or down the list is a factor of 1000.
    int k = 5;
    // The loops stop when the list runs out: a negative, huge or tiny value
    // would otherwise scale for ever.
    if (f > 0 && std::isfinite(f)) {
        // 2500000 is divided twice and ends as 2.5 with k = 7, "x 2.5MHz"; 0.5 is multiplied once
        // in the second loop and becomes "x 500mHz".
        while (f >= 1000 && k < unitCount) {
            f = f / 1000.0f;
            ++k;
        }
        while (f < 1 && k >= 0) {
            f = f * 1000.0f;
            --k;
        }
    }
    // k is 12 or -1 when the units ran out. The unscaled value is then shown in hertz, as it is
    // for negative input: -50 gives "x-50 Hz".
    if (!(f > 0) || !std::isfinite(f) || k < 0 || k >= unitCount) {
        return "x" + signedNumber(hertz) + " Hz";
    }
    return "x" + signedNumber(f) + units[k];
}

}  // namespace koru
