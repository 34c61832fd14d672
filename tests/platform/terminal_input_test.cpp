/*
 * Checks how a terminal's byte stream is decoded into key strings, with time passed in as plain
 * numbers so no test sleeps or reads a clock. A table pairs timed reads with the keys they must
 * give, and a helper feeds each row to a fresh decoder, drains it after each read and expires it
 * once at the end. Two further tests look at the state between calls: the deadline of an
 * unfinished escape sequence, and what clearing discards.
 */
#include "platform/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"

namespace koru {
namespace {

// The braces build the string from two chars, so the leading NUL is kept as data; a C string
// literal would end there. ext('=') is byte 0 followed by byte 61, the form expected for F3.
std::string ext(char scan) { return std::string{'\0', scan}; }

// One read from the terminal: its bytes and the time they arrived.
struct Read {
    std::string bytes;
    // Rows that give no time have their read arrive at 0.
    int64_t atMs = 0;
};

struct Case {
    const char* name;
    std::vector<Read> reads;
    std::vector<std::string> keys;  // expected, in order
    // The default lies well past the escape timeout for reads near 0. Rows about the timeout set
    // their own: a lone Esc fed at 0 must still be pending at 30 and be a key by 60.
    int64_t endMs = 1000;           // expire() is called at this time at the end
};

// There is no expire() between reads, so feed() itself has to notice from its time argument that
// an earlier sequence is overdue. The cut-off sequence row depends on this: its "A" at 500 must
// come out as a letter, not as the end of the bytes read at 0.
std::vector<std::string> decode(const std::vector<Read>& reads, int64_t endMs) {
    TerminalInput in;
    std::vector<std::string> out;
    for (const Read& r : reads) {
        in.feed(r.bytes, r.atMs);
        while (in.hasKey()) out.push_back(in.nextKey());
    }
    // Settles what is still pending after the last read; with an early endMs it stays pending and
    // yields no key.
    in.expire(endMs);
    while (in.hasKey()) out.push_back(in.nextKey());
    return out;
}

// Makes keys readable in failure messages. The brackets keep key boundaries visible: one key "ab"
// gives [ab], two keys give [a][b].
std::string show(const std::vector<std::string>& ks) {
    std::string s;
    for (const std::string& k : ks) {
        s += '[';
        // Unsigned, because a byte such as 0x85 could be negative as plain char and its shift
        // would index outside the digit string. Here it gives digits 8 and 5.
        for (unsigned char c : k) {
            if (c < 32 || c >= 127)
                s += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
            else
                s += char(c);
        }
        s += ']';
    }
    return s;
}

const std::vector<Case>& cases() {
    // Some literals are split, as in "\xac" "a", because a hex escape would otherwise swallow the
    // following letter as another digit. The overlong row's bytes e0 81 81 would decode to 65, the
    // letter A, if the length were not checked.
    static const std::vector<Case> table = {
        // Cursor keys, xterm normal and application mode, with modifiers.
        {"arrows CSI", {{"\x1b[A\x1b[B\x1b[C\x1b[D"}}, {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
        {"arrows SS3", {{"\x1bOA\x1bOB\x1bOC\x1bOD"}}, {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
        {"ctrl arrow modifier ignored", {{"\x1b[1;5A\x1b[1;2D"}}, {keys::kUp, keys::kLeft}},
        {"rxvt shift and ctrl arrows", {{"\x1b[a\x1bOd"}}, {keys::kUp, keys::kLeft}},
        {"home end xterm", {{"\x1b[H\x1b[F\x1bOH\x1bOF"}}, {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
        {"home end vt and rxvt", {{"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}}, {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
        {"pgup pgdn", {{"\x1b[5~\x1b[6~\x1b[5;5~"}}, {keys::kPgUp, keys::kPgDn, keys::kPgUp}},
        {"insert delete", {{"\x1b[2~\x1b[3~"}}, {ext(82), ext(83)}},
        // Function keys in their several dialects.
        {"F1-F4 SS3", {{"\x1bOP\x1bOQ\x1bOR\x1bOS"}}, {keys::kF1, keys::kF2, ext('='), ext('>')}},
        {"F1-F4 modified CSI", {{"\x1b[1;2P\x1b[1;5Q"}}, {keys::kF1, keys::kF2}},
        {"F1-F12 VT",
         {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"}},
         {keys::kF1, keys::kF2, ext('='), ext('>'), ext('?'), ext('@'), ext('A'), ext('B'), ext('C'), ext('D'),
          ext('\x85'), ext('\x86')}},
        {"F1-F5 linux console", {{"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}},
         {keys::kF1, keys::kF2, ext('='), ext('>'), ext('?')}},
        {"rxvt ctrl F1", {{"\x1b[11^"}}, {keys::kF1}},
        {"shift tab", {{"\x1b[Z"}}, {ext('\x0f')}},
        // Plain keys.
        {"enter CR", {{"\r"}}, {keys::kEnter}},
        {"enter LF", {{"\n"}}, {keys::kEnter}},
        {"CR LF is one enter", {{"\r\n\r"}}, {keys::kEnter, keys::kEnter}},
        {"two LF are two enters", {{"\n\n"}}, {keys::kEnter, keys::kEnter}},
        {"backspace 127 and 8", {{"\x7f\x08"}}, {keys::kBackspace, keys::kBackspace}},
        {"tab", {{"\t"}}, {keys::kTab}},
        {"printable", {{"a Z0~"}}, {"a", " ", "Z", "0", "~"}},
        {"ctrl-c passes as byte 3", {{"\x03"}}, {"\x03"}},
        {"NUL dropped", {{std::string("x\0y", 3)}}, {"x", "y"}},
        {"keypad application mode", {{"\x1bOM\x1bOp\x1bOy\x1bOk"}}, {keys::kEnter, "0", "9", "+"}},
        // UTF-8 to code page 437.
        {"utf8 degree and box", {{"\xc2\xb0\xe2\x94\x80\xc3\xa9"}}, {"\xf8", "\xc4", "\x82"}},
        {"utf8 split across reads", {{"\xe2\x94", 0}, {"\x80", 5}}, {"\xc4"}},
        {"utf8 without cp437 form dropped", {{"\xe2\x82\xac" "a"}}, {"a"}},
        {"utf8 control picture not a key", {{"\xe2\x98\xba"}}, {}},
        {"utf8 malformed dropped", {{"\xc3(\xff\x80q"}}, {"(", "q"}},
        {"utf8 overlong dropped", {{"\xe0\x81\x81z"}}, {"z"}},
        // Esc on its own and its timeout.
        {"esc alone after timeout", {{"\x1b", 0}}, {keys::kEsc}, 60},
        {"esc not yet timed out", {{"\x1b", 0}}, {}, 30},
        {"esc then sequence split across reads", {{"\x1b", 0}, {"[", 10}, {"A", 20}}, {keys::kUp}},
        {"esc then F5 split byte by byte",
         {{"\x1b", 0}, {"[", 1}, {"1", 2}, {"5", 3}, {"~", 4}}, {ext('?')}},
        {"esc, pause, then a letter", {{"\x1b", 0}, {"x", 200}}, {keys::kEsc, "x"}},
        {"esc, pause, then an arrow", {{"\x1b", 0}, {"\x1b[A", 200}}, {keys::kEsc, keys::kUp}},
        {"esc esc", {{"\x1b\x1b", 0}}, {keys::kEsc, keys::kEsc}, 100},
        {"esc followed at once by a letter", {{"\x1bq"}}, {keys::kEsc, "q"}},
        {"esc [ typed by hand", {{"\x1b[", 0}}, {keys::kEsc, "["}, 100},
        {"esc O typed by hand", {{"\x1bO", 0}}, {keys::kEsc, "O"}, 100},
        {"cut-off sequence dropped on timeout", {{"\x1b[1;", 0}, {"A", 500}}, {"A"}},
        // Sequences that are no key are dropped whole.
        {"unknown tilde number", {{"\x1b[99~x"}}, {"x"}},
        {"bracketed paste marker", {{"\x1b[200~hi\x1b[201~"}}, {"h", "i"}},
        {"cursor position report", {{"\x1b[24;80R"}}, {}},
        {"private report", {{"\x1b[?1;2c" "b"}}, {"b"}},
        {"focus event", {{"\x1b[I\x1b[O"}}, {}},
        {"sgr mouse report", {{"\x1b[<0;12;5M"}}, {}},
        {"very long sequence dropped whole",
         {{"\x1b[" + std::string(100, '1') + "~k"}}, {"k"}},
        {"sequence cut by a control byte", {{"\x1b[1\r"}}, {keys::kEnter}},
        {"sequence cut by a new escape", {{"\x1b[1\x1b[B"}}, {keys::kDown}},
    };
    return table;
}

TEST(TerminalInput, DecodesRealSequences) {
    for (const Case& c : cases()) {
        std::vector<std::string> got = decode(c.reads, c.endMs);
        // A non-fatal check, so one failing row does not hide the rows after it.
        EXPECT_EQ(show(got), show(c.keys)) << c.name;
    }
}

TEST(TerminalInput, DeadlineTracksPendingEscape) {
    TerminalInput in;
    EXPECT_FALSE(in.deadline());
    in.feed("\x1b", 100);
    ASSERT_TRUE(in.deadline());
    EXPECT_EQ(*in.deadline(), 100 + TerminalInput::kEscTimeoutMs);
    // 49 ms after the byte arrived, which is still too early to turn it into a key.
    in.expire(149);
    EXPECT_FALSE(in.hasKey());
    in.feed("[", 120);  // a follow-up byte moves the deadline
    EXPECT_EQ(*in.deadline(), 120 + TerminalInput::kEscTimeoutMs);
    // Completes the sequence, so nothing is left to time out.
    in.feed("B", 130);
    EXPECT_FALSE(in.deadline());
    EXPECT_EQ(in.nextKey(), keys::kDown);
    // An empty queue gives an empty string.
    EXPECT_EQ(in.nextKey(), "");
}

TEST(TerminalInput, ClearForgetsKeysAndPartialSequence) {
    TerminalInput in;
    // Leaves two finished keys queued and a third sequence half read, so both kinds of state are
    // there to be cleared.
    in.feed("ab\x1b[1", 0);
    in.clear();
    EXPECT_FALSE(in.hasKey());
    EXPECT_FALSE(in.deadline());
    in.feed("A", 1);  // not the end of the forgotten sequence
    EXPECT_EQ(in.nextKey(), "A");
}

}  // namespace
}  // namespace koru
