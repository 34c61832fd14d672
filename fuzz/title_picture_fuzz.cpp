// KORU.PCW: the launcher takes 27 texts; a file that ends early or holds a
// malformed item keeps the texts before the fault and says what was wrong
// in a clear note. Nothing is thrown.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "launcher/title.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    std::string note;
    const std::vector<std::string> texts =
        parseTitlePicture(std::string(fuzz::bytesOf(data, size)), "KORU.PCW", note);
    fuzz::check(texts.size() == static_cast<size_t>(kTitleTextCount), "not 27 texts");
    for (const std::string& t : texts)
        fuzz::check(t.find_first_of("\r\n") == std::string::npos, "a text holds a line end");
    if (!note.empty()) fuzz::checkClearError(FatalError(note), "KORU.PCW");
    return 0;
}
