// Decoding of the bytes a terminal sends for key presses into the PC's key
// codes (platform/pc.h keys::): one character, or a zero byte followed by
// the scan-code character for an extended key.
//
// A pure state machine: it is fed bytes together with the time they were
// read (milliseconds on any steady clock) and never reads a clock itself, so
// the one timing rule, "an Esc with no follow-up byte within kEscTimeoutMs is
// the Esc key", is testable without waiting.
//
// Recognised:
//  - arrows, Home, End, PgUp, PgDn, Insert, Delete and F1..F12 in the xterm
//    and VT forms (ESC [ A, ESC O A, ESC [ 5 ~, ESC O P, ESC [ 11 ~ ...),
//    with modifier parameters (ESC [ 1 ; 5 A) ignored, and the rxvt and
//    Linux console forms (ESC [ 7 ~, ESC [ [ A ...);
//  - CR or LF as Enter (a LF right after a CR is the same Enter), 127 or 8
//    as Backspace, Tab, Shift-Tab as the PC's back-tab;
//  - printable ASCII, and UTF-8 characters that code page 437 has, as their
//    code page 437 byte; other control bytes (Ctrl-C = 3 ...) as themselves.
// Dropped: a NUL byte (it would read as the start of an extended key),
// escape sequences that mean no key (dropped whole, however long), UTF-8
// characters outside code page 437 and malformed UTF-8.
//
// ESC followed by a byte that cannot continue a sequence is the Esc key
// followed by that byte's key, so Esc typed just before another key (or both
// arriving in one read over a slow link) loses neither.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

class TerminalInput {
public:
    // How long an Esc waits for the rest of an escape sequence.
    static constexpr int64_t kEscTimeoutMs = 50;

    // Feeds bytes that were read at time nowMs. A sequence may be split
    // across any number of calls.
    void feed(std::string_view bytes, int64_t nowMs);

    // Tells the decoder that no byte has arrived up to nowMs: a pending Esc
    // whose timeout has passed becomes the Esc key; a half-received
    // sequence that timed out is resolved the same way (see the .cpp).
    void expire(int64_t nowMs);

    // The time at which expire() would resolve what is pending, if anything
    // is; a reader waits for input at most until then.
    std::optional<int64_t> deadline() const;

    bool hasKey() const { return !keys_.empty(); }
    // The next decoded key, "" when none.
    std::string nextKey();

    // Forgets decoded keys and any half-received sequence.
    void clear();

private:
    enum class State { Ground, Escape, Csi, CsiBracket, Ss3, Utf8 };

    void feedByte(uint8_t b);
    void groundByte(uint8_t b);
    void finishCsi(uint8_t final);
    void finishSs3(uint8_t final);
    void resolveTimedOut();
    void push(const std::string& key) { keys_.push_back(key); }

    State state_ = State::Ground;
    std::string params_;       // parameter and intermediate bytes of CSI / SS3
    bool csiMalformed_ = false;
    char32_t utf8Code_ = 0;
    int utf8Remaining_ = 0;
    int utf8Length_ = 0;
    bool lastWasCr_ = false;
    int64_t lastByteMs_ = 0;
    std::deque<std::string> keys_;
};

}  // namespace koru
