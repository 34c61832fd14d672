#include "platform/terminal_input.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/pc.h"

namespace koru {

namespace {

// Extended keys beyond those platform/pc.h names: a zero byte and the
// PC's scan code.
std::string extended(uint8_t scanCode) { return std::string{'\0', char(scanCode)}; }
const std::string kF3 = extended(61), kF4 = extended(62), kF5 = extended(63),
                  kF6 = extended(64), kF7 = extended(65), kF8 = extended(66),
                  kF9 = extended(67), kF10 = extended(68), kF11 = extended(133),
                  kF12 = extended(134), kInsert = extended(82), kDelete = extended(83),
                  kBackTab = extended(15);

// A sequence longer than this is no key; it is still consumed to its end.
constexpr size_t kMaxParams = 32;

// The first number of a parameter string such as "1;5" (0 when empty).
// Returns -1 for a string that does not start with digits or ';' (private
// forms like "?1" or "<0;1;2", which are reports, not keys).
int firstParam(const std::string& params) {
    if (params.empty()) return 0;
    if (!(params[0] >= '0' && params[0] <= '9') && params[0] != ';') return -1;
    for (char c : params)
        if (!((c >= '0' && c <= '9') || c == ';')) return -1;
    return std::atoi(params.c_str());
}

// The key of ESC [ n ~ (and of rxvt's ESC [ n ^ / $ / @ modified forms).
const std::string* tildeKey(int n) {
    switch (n) {
    case 1: case 7: return &keys::kHome;
    case 2: return &kInsert;
    case 3: return &kDelete;
    case 4: case 8: return &keys::kEnd;
    case 5: return &keys::kPgUp;
    case 6: return &keys::kPgDn;
    case 11: return &keys::kF1;
    case 12: return &keys::kF2;
    case 13: return &kF3;
    case 14: return &kF4;
    case 15: return &kF5;
    case 17: return &kF6;
    case 18: return &kF7;
    case 19: return &kF8;
    case 20: return &kF9;
    case 21: return &kF10;
    case 23: return &kF11;
    case 24: return &kF12;
    default: return nullptr;
    }
}

// The key of a final byte shared by the CSI and SS3 forms: cursor keys,
// Home / End and F1..F4 (xterm sends ESC O P .. S, or ESC [ 1 ; m P .. S
// with a modifier m). Lower-case a..d are rxvt's modified arrows.
const std::string* letterKey(uint8_t final) {
    switch (final) {
    case 'A': case 'a': return &keys::kUp;
    case 'B': case 'b': return &keys::kDown;
    case 'C': case 'c': return &keys::kRight;
    case 'D': case 'd': return &keys::kLeft;
    case 'H': return &keys::kHome;
    case 'F': return &keys::kEnd;
    case 'P': return &keys::kF1;
    case 'Q': return &keys::kF2;
    case 'R': return &kF3;
    case 'S': return &kF4;
    default: return nullptr;
    }
}

}  // namespace

void TerminalInput::feed(std::string_view bytes, int64_t nowMs) {
    for (char c : bytes) {
        // A byte that comes after the timeout cannot continue what was
        // pending: resolve that first, as expire() would have.
        if (state_ != State::Ground && nowMs - lastByteMs_ >= kEscTimeoutMs) resolveTimedOut();
        lastByteMs_ = nowMs;
        feedByte(uint8_t(c));
    }
}

void TerminalInput::expire(int64_t nowMs) {
    if (state_ != State::Ground && nowMs - lastByteMs_ >= kEscTimeoutMs) resolveTimedOut();
}

std::optional<int64_t> TerminalInput::deadline() const {
    if (state_ == State::Ground) return std::nullopt;
    return lastByteMs_ + kEscTimeoutMs;
}

std::string TerminalInput::nextKey() {
    if (keys_.empty()) return {};
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void TerminalInput::clear() {
    keys_.clear();
    state_ = State::Ground;
    params_.clear();
    csiMalformed_ = false;
    utf8Remaining_ = 0;
    lastWasCr_ = false;
}

// What was pending when its timeout passed. A lone ESC is the Esc key. ESC [
// or ESC O with nothing after it is Esc followed by the typed '[' or 'O'
// (terminals write a whole sequence at once, so a pause after the
// introducer means a person typed it). A sequence cut off later than that,
// or a partial UTF-8 character, is dropped.
void TerminalInput::resolveTimedOut() {
    switch (state_) {
    case State::Escape:
        push(keys::kEsc);
        break;
    case State::Csi:
        if (params_.empty() && !csiMalformed_) {
            push(keys::kEsc);
            push("[");
        }
        break;
    case State::Ss3:
        if (params_.empty() && !csiMalformed_) {
            push(keys::kEsc);
            push("O");
        }
        break;
    default:
        break;
    }
    state_ = State::Ground;
    params_.clear();
    csiMalformed_ = false;
    utf8Remaining_ = 0;
}

void TerminalInput::feedByte(uint8_t b) {
    switch (state_) {
    case State::Ground:
        groundByte(b);
        return;

    case State::Escape:
        if (b == '[') {
            state_ = State::Csi;
            params_.clear();
            csiMalformed_ = false;
        } else if (b == 'O') {
            state_ = State::Ss3;
            params_.clear();
            csiMalformed_ = false;
        } else {
            // Not a sequence: the Esc key, then this byte on its own
            // (a second ESC starts a new pending Esc).
            push(keys::kEsc);
            state_ = State::Ground;
            groundByte(b);
        }
        return;

    case State::Csi:
    case State::Ss3:
        if (state_ == State::Csi && b == '[' && params_.empty()) {
            state_ = State::CsiBracket;  // Linux console F1..F5: ESC [ [ A..E
            return;
        }
        if (b >= 0x20 && b <= 0x3F) {  // parameter and intermediate bytes
            if (params_.size() < kMaxParams)
                params_.push_back(char(b));
            else
                csiMalformed_ = true;
            return;
        }
        if (b >= 0x40 && b <= 0x7E) {
            State s = state_;
            state_ = State::Ground;
            if (!csiMalformed_) {
                if (s == State::Csi)
                    finishCsi(b);
                else
                    finishSs3(b);
            }
            params_.clear();
            csiMalformed_ = false;
            return;
        }
        // A control byte or a non-ASCII byte cuts the sequence off: the
        // sequence is dropped and the byte is taken on its own.
        state_ = State::Ground;
        params_.clear();
        csiMalformed_ = false;
        groundByte(b);
        return;

    case State::CsiBracket:
        state_ = State::Ground;
        if (b >= 'A' && b <= 'E') {
            static const std::string* const f[] = {&keys::kF1, &keys::kF2, &kF3, &kF4, &kF5};
            push(*f[b - 'A']);
        } else if (b < 0x20 || b >= 0x7F) {
            groundByte(b);
        }
        return;

    case State::Utf8:
        if ((b & 0xC0) != 0x80) {  // malformed: drop the partial character
            state_ = State::Ground;
            groundByte(b);
            return;
        }
        utf8Code_ = (utf8Code_ << 6) | (b & 0x3F);
        if (--utf8Remaining_ > 0) return;
        state_ = State::Ground;
        {
            static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            bool valid = utf8Code_ >= minimum[utf8Length_] && utf8Code_ <= 0x10FFFF &&
                         !(utf8Code_ >= 0xD800 && utf8Code_ <= 0xDFFF);
            if (!valid) return;
            // Only characters that are printable in code page 437: the
            // pictures of the control bytes (a typed smiley would otherwise
            // arrive as Ctrl-A) are not keys.
            std::optional<uint8_t> byte = unicodeToCp437(utf8Code_);
            if (byte && *byte >= 0x80) push(std::string(1, char(*byte)));
        }
        return;
    }
}

void TerminalInput::groundByte(uint8_t b) {
    bool afterCr = lastWasCr_;
    lastWasCr_ = false;
    if (b == 0x1B) {
        state_ = State::Escape;
    } else if (b == '\r') {
        push(keys::kEnter);
        lastWasCr_ = true;
    } else if (b == '\n') {
        if (!afterCr) push(keys::kEnter);
    } else if (b == 127 || b == 8) {
        push(keys::kBackspace);
    } else if (b == 0) {
        // Ctrl-Space: dropped, it would read as an extended-key prefix.
    } else if (b < 0x80) {
        push(std::string(1, char(b)));
    } else if (b >= 0xC2 && b <= 0xDF) {
        state_ = State::Utf8, utf8Code_ = b & 0x1F, utf8Remaining_ = 1, utf8Length_ = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        state_ = State::Utf8, utf8Code_ = b & 0x0F, utf8Remaining_ = 2, utf8Length_ = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
        state_ = State::Utf8, utf8Code_ = b & 0x07, utf8Remaining_ = 3, utf8Length_ = 4;
    }
    // Other bytes (stray continuation bytes, 0xC0, 0xC1, 0xF5..) are dropped.
}

void TerminalInput::finishCsi(uint8_t final) {
    int n = firstParam(params_);
    if (n < 0) return;  // a report or a private sequence, not a key
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (const std::string* k = tildeKey(n)) push(*k);
        return;
    }
    if (final == 'Z') {  // Shift-Tab
        if (n <= 1) push(kBackTab);
        return;
    }
    // Cursor keys and F1..F4 carry no number or 1 (then a modifier). Any
    // other number (a cursor position report "ESC [ 24 ; 80 R") is no key.
    if (n > 1) return;
    if (const std::string* k = letterKey(final)) push(*k);
}

void TerminalInput::finishSs3(uint8_t final) {
    if (firstParam(params_) < 0) return;
    if (const std::string* k = letterKey(final)) {
        push(*k);
        return;
    }
    // The keypad in application mode: ESC O M is its Enter, ESC O j .. y
    // its operators and digits.
    if (final == 'M') {
        push(keys::kEnter);
        return;
    }
    static const char keypad[] = "*+,-./0123456789";  // j .. y
    if (final >= 'j' && final <= 'y') push(std::string(1, keypad[final - 'j']));
    else if (final == 'X') push("=");
}

}  // namespace koru
