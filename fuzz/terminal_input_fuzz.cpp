// The terminal input decoder: bytes as a terminal sends them, in pieces at
// times of the input's choosing. Every key it gives is a PC key code (one
// character other than NUL, or a zero byte and a scan-code character), and
// once the Esc timeout has passed nothing is left pending.
//
// Input: a sequence of chunks, each a length byte (low 4 bits: bytes in the
// chunk, high 4 bits: milliseconds x 8 before it), then the bytes.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/terminal_input.h"

namespace {

void drain(koru::TerminalInput& in) {
    while (in.hasKey()) {
        const std::string k = in.nextKey();
        koru::fuzz::check((k.size() == 1 && k[0] != '\0') || (k.size() == 2 && k[0] == '\0'),
                          "a key code of another form");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    TerminalInput in;
    int64_t now = 1000;
    size_t p = 0;
    while (p < size) {
        const uint8_t head = data[p++];
        const size_t length = std::min<size_t>(head & 0x0F, size - p);
        now += (head >> 4) * 8;
        in.expire(now);
        drain(in);
        in.feed(fuzz::bytesOf(data + p, length), now);
        p += length;
        drain(in);
        if (const auto d = in.deadline()) fuzz::check(*d >= now - TerminalInput::kEscTimeoutMs, "a deadline in the past");
    }
    now += TerminalInput::kEscTimeoutMs + 1;
    in.expire(now);
    drain(in);
    fuzz::check(!in.deadline().has_value(), "input still pending after the timeout");
    in.clear();
    fuzz::check(!in.hasKey(), "keys left after clear");
    return 0;
}
