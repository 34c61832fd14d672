// The terminal backend in a real terminal: the demo program
// (tests/programs/terminal_demo.cpp) runs in a shell in a tmux pane, keys
// are typed with send-keys and the screen is read with capture-pane. After
// every way the program can end, the terminal must be as it was: main
// screen, cursor shown, the same terminal modes, colours reset.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include "support/program_run.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) { return test::commandOutput(command); }

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool haveTmux() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

const char* demoPath() {
#ifdef KORU_TERMINAL_DEMO
    return KORU_TERMINAL_DEMO;
#else
    return nullptr;
#endif
}

// One tmux server of its own with an 80 x 25 pane running a plain shell.
class TmuxPane : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
        if (!demoPath() || !fs::exists(demoPath())) GTEST_SKIP() << "the terminal demo program was not built";
        static int serial = 0;
        socket_ = "koru-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        dir_ = fs::temp_directory_path() / socket_;
        fs::create_directories(dir_);
        tmux("new-session -d -x 80 -y 25 -s t " + quote("cd " + quote(dir_.string()) + " && env PS1='$ ' sh"));
        tmux("set -g status off");
        tmux("resize-window -t t -x 80 -y 25");
        // The prompt first: a line typed before it is echoed ahead of it,
        // on a busy machine, and the prompts then end their lines (where
        // capture-pane drops the blank after the $).
        ASSERT_TRUE(waitFor([&] { return screen().find('$') != std::string::npos; })) << screen();
        type("ulimit -c 0");  // the crash cases leave no core file
        ASSERT_TRUE(waitFor([&] { return screen().find("$ ulimit -c 0\n$") != std::string::npos; })) << screen();
    }
    void TearDown() override {
        if (!socket_.empty()) tmux("kill-server");
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::string tmux(const std::string& args) {
        return run("tmux -L " + quote(socket_) + " -f /dev/null " + args + " 2>&1");
    }
    void type(const std::string& line) { tmux("send-keys -t t -l " + quote(line)), tmux("send-keys -t t Enter"); }
    void key(const std::string& name) { tmux("send-keys -t t " + name); }
    std::string screen() { return tmux("capture-pane -p -t t"); }
    std::string screenWithColours() { return tmux("capture-pane -p -e -t t"); }
    std::string status(const std::string& format) { return tmux("display -p -t t " + quote(format)); }

    bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {  // 10 s at most
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
    bool waitForText(const std::string& text) {
        return waitFor([&] { return screen().find(text) != std::string::npos; });
    }

    // Starts the demo with the terminal's modes saved before and compared
    // after it ends ("MODES SAME").
    void startDemo() {
        type("clear; stty -g > before; " + quote(demoPath()) +
             "; echo EXIT=$?; stty -g > after; cmp -s before after && echo MODES SAME");
        ASSERT_TRUE(waitForText("TERMINAL DEMO")) << screen();
    }
    int demoPid() {
        std::string s = screen();
        size_t at = s.find("pid ");
        return at == std::string::npos ? -1 : std::atoi(s.c_str() + at + 4);
    }
    // The program has ended with this status and left the terminal as it
    // found it.
    void expectRestored(int exitStatus) {
        std::string want = "EXIT=" + std::to_string(exitStatus);
        ASSERT_TRUE(waitForText("MODES")) << screen();
        std::string s = screen();
        EXPECT_NE(s.find(want), std::string::npos) << s;
        EXPECT_NE(s.find("MODES SAME"), std::string::npos) << "terminal modes changed\n" << s;
        EXPECT_EQ(status("#{alternate_on}"), "0\n") << "still on the alternate screen";
        EXPECT_EQ(status("#{cursor_flag}"), "1\n") << "cursor hidden";
        // The shell's own text after the program shows in plain colours.
        std::string coloured = screenWithColours();
        size_t at = coloured.find(want);
        ASSERT_NE(at, std::string::npos);
        size_t lineStart = coloured.rfind('\n', at);
        std::string line = coloured.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                           coloured.find('\n', at) - lineStart);
        EXPECT_EQ(line.find("\x1b["), std::string::npos) << "colours not reset: " << line;
    }

    std::string socket_;
    fs::path dir_;
};

TEST_F(TmuxPane, ShowsScreensDecodesKeysAndHandsTheTerminalToAChild) {
    startDemo();
    std::string s = screen();
    EXPECT_NE(s.find("┌───┐"), std::string::npos) << s;
    EXPECT_NE(s.find("│ ° │"), std::string::npos) << s;
    EXPECT_EQ(status("#{alternate_on}"), "1\n");

    const struct {
        const char* key;
        const char* shown;
    } typed[] = {{"Down", "key: Down"}, {"F1", "key: F1"}, {"PageDown", "key: PgDn"},
                 {"Escape", "key: Esc"}, {"Home", "key: Home"}, {"x", "key: char 120"}};
    for (const auto& t : typed) {
        key(t.key);
        EXPECT_TRUE(waitForText(t.shown)) << t.key << "\n" << screen();
    }

    // A child process gets the terminal in its usual modes, on the main
    // screen; afterwards the screen comes back.
    key("s");
    EXPECT_TRUE(waitForText("child")) << screen();
    EXPECT_TRUE(waitFor([&] { return screen().find("-icanon") == std::string::npos &&
                                     screen().find("icanon") != std::string::npos; }))
        << screen();
    EXPECT_TRUE(waitForText("TERMINAL DEMO")) << screen();
    EXPECT_EQ(status("#{alternate_on}"), "1\n");

    // Graphics: braille dots and the text layer, no cursor.
    key("g");
    ASSERT_TRUE(waitForText("GRAPH")) << screen();
    s = screen();
    EXPECT_NE(s.find("Margin"), std::string::npos) << s;
    EXPECT_NE(s.find("⠤⠤⠤⠤"), std::string::npos) << "the horizontal line as braille\n" << s;
    EXPECT_EQ(status("#{cursor_flag}"), "0\n");
    key("t");
    EXPECT_TRUE(waitForText("TERMINAL DEMO")) << screen();

    key("q");
    expectRestored(0);
}

TEST_F(TmuxPane, ATooSmallTerminalShowsAMessageUntilItIsEnlarged) {
    startDemo();
    tmux("resize-window -t t -x 60 -y 20");
    EXPECT_TRUE(waitForText("terminal is 60 x 20; KORU needs 80 x 25: enlarge it or press")) << screen();
    EXPECT_EQ(screen().find("TERMINAL DEMO"), std::string::npos);
    key("Down");  // keys do not reach the program meanwhile
    tmux("resize-window -t t -x 80 -y 25");
    EXPECT_TRUE(waitForText("TERMINAL DEMO")) << screen();
    EXPECT_NE(screen().find("│ ° │"), std::string::npos) << screen();
    EXPECT_EQ(screen().find("key: Down"), std::string::npos) << screen();
    // Ctrl-C ends the program from the message too.
    tmux("resize-window -t t -x 60 -y 20");
    EXPECT_TRUE(waitForText("enlarge it")) << screen();
    key("C-c");
    tmux("resize-window -t t -x 80 -y 25");
    expectRestored(130);
}

struct Ending {
    const char* name;
    const char* key;     // typed first ("" for none)
    const char* signal;  // then sent with kill ("" for none)
    int exitStatus;
};

class TmuxEnding : public TmuxPane, public ::testing::WithParamInterface<Ending> {};

TEST_P(TmuxEnding, RestoresTheTerminal) {
    const Ending& e = GetParam();
    startDemo();
    int pid = demoPid();
    ASSERT_GT(pid, 0) << screen();
    if (*e.key) {
        key(e.key);
        if (std::string(e.key) == "b") {
            ASSERT_TRUE(waitForText("busy")) << screen();
        }
    }
    if (*e.signal) ::kill(pid, std::atoi(e.signal));
    expectRestored(e.exitStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TmuxEnding,
    ::testing::Values(Ending{"quit", "q", "", 0}, Ending{"fatal_error", "f", "", 1},
                      Ending{"ctrl_c", "C-c", "", 130},
                      Ending{"sigterm_while_waiting", "", "15", 130},
                      Ending{"sighup_while_waiting", "", "1", 130},
                      Ending{"sigint_while_waiting", "", "2", 130},
                      Ending{"sigterm_while_busy", "b", "15", 128 + 15},
                      Ending{"abort", "a", "", 128 + 6},
                      Ending{"sigsegv", "", "11", 128 + 11}),
    [](const ::testing::TestParamInfo<Ending>& p) { return std::string(p.param.name); });


// The real loopcheck in the terminal: its main menu, the bar moved by the
// arrow keys, Esc choosing "Exit " which writes DATAFILE.DAT, and the
// terminal left as it was.
TEST_F(TmuxPane, LoopcheckMainMenuAndExit) {
    const fs::path loopcheck = fs::path(KORU_BIN_DIR) / "loopcheck";
    if (!fs::exists(loopcheck)) GTEST_SKIP() << "loopcheck was not built";
    for (const char* f : {"CARD____.DAT", "DATAFILE.DAT"})
        fs::copy_file(fs::path(KORU_EXAMPLES) / f, dir_ / f);
    const auto written = fs::last_write_time(dir_ / "DATAFILE.DAT");
    type("clear; stty -g > before; " + quote(loopcheck.string()) +
         "; echo EXIT=$?; stty -g > after; cmp -s before after && echo MODES SAME");
    ASSERT_TRUE(waitForText("******  STABILITY  ******")) << screen();
    std::string s = screen();
    EXPECT_NE(s.find("Function Degree : 3"), std::string::npos) << s;
    EXPECT_NE(s.find("File: BUTTER3.CIR"), std::string::npos) << s;
    key("Down");
    // The bar (black on light grey) is now on the second item.
    EXPECT_TRUE(waitFor([&] {
        std::string c = screenWithColours();
        size_t at = c.find("Display List of Values");
        return at != std::string::npos && c.rfind("\x1b[30m", at) > c.rfind("Nyquist - Plot", at);
    })) << screenWithColours();
    key("Escape");
    expectRestored(0);
    EXPECT_NE(fs::last_write_time(dir_ / "DATAFILE.DAT"), written);
}

}  // namespace
}  // namespace koru
