// Key scripts and their delivery under the headless backend.
#include <gtest/gtest.h>

#include "platform/backend_headless.h"
#include "platform/display.h"
#include "platform/key_script.h"
#include "platform/pc.h"

namespace koru {
namespace {

// Checks the path of a key script: parseKeyScript turns the text into keys and snap requests, and
// the headless backend hands them out in script order to waits, readKey(true), and polls,
// readKey(false). A key marked ~ is busy and may also answer a poll, end a pause or be flushed; a
// plain key holds its place until a wait takes it. Two-byte keys begin with a zero byte, so the
// expected strings state their length.
TEST(KeyScript, ParsesNamesStringsSnapsAndBusyKeys) {
    auto items = parseKeyScript("enter ESC ~PgUp \"a b\" snap ~\"x\" F10 space");
    std::vector<ScriptItem> want = {
        {ScriptItem::Kind::Key, "\r", false},
        {ScriptItem::Kind::Key, "\x1b", false},
        {ScriptItem::Kind::Key, std::string("\0I", 2), true},
        {ScriptItem::Kind::Key, "a", false},
        {ScriptItem::Kind::Key, " ", false},
        {ScriptItem::Kind::Key, "b", false},
        {ScriptItem::Kind::Snap, "", false},
        {ScriptItem::Kind::Key, "x", true},
        {ScriptItem::Kind::Key, std::string("\0D", 2), false},
        {ScriptItem::Kind::Key, " ", false},
    };
    EXPECT_EQ(items, want);
}

TEST(KeyScript, TypedTextIsCodePage437) {
    auto items = parseKeyScript("\"1\xC2\xB0\"");  // "1°"
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].key, "\xF8");
}

TEST(KeyScript, BadTokensAreNamedWithTheirPlace) {
    // Places count from 1: in "Enter Entr" the bad word starts after five letters and a blank, at
    // 7. After a line break the message gives line and column instead.
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"Enter Entr", "position 7: unknown key 'Entr'"},
        {"Up \"abc", "position 4: string not closed"},
        {"~ Enter", "position 1: '~' must stand"},
        {"~snap", "'~' cannot go before snap"},
        {"Enter\nDown F11", "line 2 column 6: unknown key 'F11'"},
        {"Up \x1b[2J", "unknown key '\\x1B[2J'"},
    };
    for (auto c : cases) {
        try {
            parseKeyScript(c.script);
            ADD_FAILURE() << c.script << " was accepted";
        } catch (const KeyScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// The callback holds this, so a Scripted must stay where it was built. snaps is declared before
// backend and is thus set to 0 before the backend exists.
struct Scripted {
    explicit Scripted(const std::string& script)
        : backend(makeHeadlessBackend(parseKeyScript(script), [this] { ++snaps; })) {}
    int snaps = 0;
    std::unique_ptr<Backend> backend;
};

TEST(Headless, PlainKeysOnlyReachWaitsBusyKeysReachPollsToo) {
    Scripted s("\"A\" ~\"B\" \"C\"");
    EXPECT_EQ(s.backend->readKey(false), "");  // A is plain: a poll never sees it
    s.backend->flushKeys();                    // nor does emptying the buffer
    EXPECT_EQ(s.backend->readKey(true), "A");
    EXPECT_EQ(s.backend->readKey(false), "B");  // ~B: the next poll gets it
    EXPECT_EQ(s.backend->readKey(false), "");
    EXPECT_EQ(s.backend->readKey(true), "C");
    EXPECT_THROW(s.backend->readKey(true), ScriptEnded);
}

TEST(Headless, ABusyKeyGoesToTheNextWaitWhenNoPollComes) {
    Scripted s("~\"X\"");
    EXPECT_EQ(s.backend->readKey(true), "X");
}

TEST(Headless, FlushDiscardsOnlyPendingBusyKeys) {
    Scripted s("~\"AB\" \"C\" ~\"D\"");
    // Drops A and B and stops at the plain C; D lies behind C and survives to answer the later
    // poll.
    s.backend->flushKeys();
    EXPECT_EQ(s.backend->readKey(false), "");
    EXPECT_EQ(s.backend->readKey(true), "C");
    EXPECT_EQ(s.backend->readKey(false), "D");

    Scripted t("snap ~\"A\" \"B\"");
    // The snap before the discarded A is still taken, so the count is already 1.
    t.backend->flushKeys();
    EXPECT_EQ(t.snaps, 1);
    EXPECT_EQ(t.backend->readKey(true), "B");
}

TEST(Headless, PausesEndOnlyByABusyKeyAndConsumeIt) {
    Scripted s("\"A\" ~\"B\"");
    s.backend->pause(5);  // plain A stays
    EXPECT_EQ(s.backend->readKey(true), "A");
    s.backend->pause(5);  // ~B ends it and is gone
    EXPECT_THROW(s.backend->readKey(true), ScriptEnded);
}

TEST(Headless, SnapsAreTakenWhenTheNextKeyIsDeliveredOrAtTheEnd) {
    Scripted s("\"A\" snap \"B\" snap snap");
    EXPECT_EQ(s.backend->readKey(true), "A");
    EXPECT_EQ(s.snaps, 0);
    EXPECT_EQ(s.backend->readKey(false), "");  // B is plain: no snap yet
    EXPECT_EQ(s.snaps, 0);
    EXPECT_EQ(s.backend->readKey(true), "B");
    EXPECT_EQ(s.snaps, 1);
    // Two snaps remain behind B; both are taken before the end is reported, which brings the count
    // from 1 to 3.
    EXPECT_THROW(s.backend->readKey(true), ScriptEnded);
    EXPECT_EQ(s.snaps, 3);
}

TEST(Headless, EndlessPollingEndsTheRunWithAnError) {
    Scripted s("Enter");
    // Enter is plain, so polls come back empty; at the latest, poll number kMaxIdlePolls + 1 has
    // to throw.
    EXPECT_THROW(
        {
            for (uint64_t i = 0; i <= kMaxIdlePolls; ++i) s.backend->readKey(false);
        },
        FatalError);
}

}  // namespace
}  // namespace koru
