// Key scripts (--keys, --keys-file): parseKeyScript gives items or a
// KeyScriptError that names the token; every key it gives is a key code the
// programs can test (one character, or a zero byte and a scan-code
// character) with a readable name.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    std::vector<ScriptItem> items;
    try {
        items = parseKeyScript(fuzz::bytesOf(data, size), "KEYS.TXT");
    } catch (const KeyScriptError& e) {
        const std::string_view m = e.what();
        fuzz::check(!m.empty(), "an empty key script error");
        for (char c : m) {
            fuzz::check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                        "a control character in a key script error: " + std::string(m));
        }
        return 0;
    }
    for (const ScriptItem& item : items) {
        if (item.kind != ScriptItem::Kind::Key) continue;
        const std::string& k = item.key;
        fuzz::check(k.size() == 1 || (k.size() == 2 && k[0] == '\0'), "a key code of another form");
        fuzz::check(!keyName(k).empty(), "a key without a name");
    }
    return 0;
}
