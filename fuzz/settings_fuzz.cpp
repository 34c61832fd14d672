// CARD____.DAT: parseDisplaySettings gives the four items or a clear
// DataFileError; what it gives is written and read back unchanged.
#include <cstdint>

#include "common/data_items.h"
#include "common/settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    DisplaySettings s;
    try {
        s = parseDisplaySettings(fuzz::bytesOf(data, size), kSettingsFileName);
    } catch (const DataFileError& e) {
        fuzz::checkClearError(e, kSettingsFileName);
        return 0;
    }
    const std::string line = displaySettingsBytes(s);
    fuzz::check(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0,
                "the settings line does not end with CR LF");
    fuzz::check(line.find_first_of("\r\n") == line.size() - 2, "the settings line is not one line");
    DisplaySettings t;
    try {
        t = parseDisplaySettings(line, kSettingsFileName);
    } catch (const DataFileError& e) {
        fuzz::finding(std::string("a written settings line does not read back: ") + e.what());
    }
    fuzz::check(t.graphicsMode == s.graphicsMode && t.xScale == s.xScale && t.yScale == s.yScale,
                "settings numbers changed");
    std::string path = s.dataPath;
    for (char& c : path)
        if (c == '"') c = '\'';
    fuzz::check(t.dataPath == path, "data path changed");
    // What a program shows from it: the label and the row factor take any number.
    (void)textRowFactor(s.graphicsMode);
    return 0;
}
