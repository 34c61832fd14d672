// koru-print and the printout pictures: any byte stream sent to LPT1 (or a
// saved LPT1.PRN) is interpreted into pages without a crash, every mark
// lies on its page, and a page is drawn.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/escp_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    const Printout out = interpretEscp(fuzz::bytesOf(data, size));
    for (const PrintedPage& page : out.pages) {
        for (const PrintedChar& c : page.chars)
            fuzz::check(c.x >= 0 && c.x < escp::kPaperWidth && c.y >= 0 && c.y < escp::kPaperHeight,
                        "a character off the paper");
        for (const PrintedDot& d : page.dots)
            fuzz::check(d.x >= 0 && d.x < escp::kPaperWidth && d.y >= 0 && d.y < escp::kPaperHeight,
                        "a dot off the paper");
    }
    if (!out.pages.empty()) (void)renderPrintedPage(out.pages.back(), 12, nullptr);
    return 0;
}
