// The window backend on a virtual X display (Xvfb, started here on a free
// display number; skipped where Xvfb is not installed and no display is
// there): the window's own pixels (KORU_WINDOW_SNAPSHOT) against the
// headless --screen-png of the same screen, keys typed into the window with
// xdotool, the ways a window ends a program, the backend choice, and tones
// that take their time without an audio device.
#if KORU_HAVE_SDL2

#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend_factory.h"
#include "platform/key_script.h"
#include "platform/pc.h"
#include "platform/png.h"
#include "support/golden_image.h"
#include "platform/window_frame.h"
#include "x11_close.h"
#include "support/program_run.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using test::readPngFile;
using Clock = std::chrono::steady_clock;

// A file that cannot be opened gives "" just like an empty one, so a test that needs output looks
// for a known word in it, such as MENU in screen.txt.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string run(const std::string& command) { return test::commandOutput(command); }

// Only the exit status of the shell's lookup counts; the tool itself is not run. The name goes
// into the command line as it is, so pass a plain command name.
bool have(const std::string& tool) { return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0; }


// Rows follow each other without padding, three bytes a pixel: in an image 640 wide, x = 2, y = 1
// starts at byte (640 + 2) * 3 = 1926. There is no range check, and the pointer is good only while
// the image lives.
const uint8_t* px(const RgbImage& img, int x, int y) { return &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3]; }
bool samePixel(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The environment variable goes before the folder compiled in; an empty value counts as not set.
std::string binDir() {
    const char* e = std::getenv("KORU_BIN_DIR");
    return e && *e ? e : KORU_BIN_DIR;
}

// An environment variable set (or removed, for nullopt) for a scope.
class ScopedEnv {
public:
    // A copy would put the old value back a second time, at the end of its own life.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        // The old value is copied into a string before setenv or unsetenv runs, because the
        // pointer from getenv may not survive a change of the environment.
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again, not left behind as an empty one.
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The X display the tests use: an Xvfb of their own when Xvfb is
// installed (1920 x 1200, so that the text screen fits at scale 2), else the
// display the tests run on.
struct VirtualDisplay {
    // Above 0 only while a server started here is running; stop() and own() go by this.
    pid_t xvfb = -1;
    // Empty when there is no display to use; problem then holds the reason, which SetUp gives as
    // the skip message.
    std::string name;
    std::string problem;

    VirtualDisplay() {
        if (!have("Xvfb")) {
            const char* d = std::getenv("DISPLAY");
            if (d && *d) name = d;
            else problem = "Xvfb is not installed and there is no DISPLAY";
            return;
        }
        // The server reports its display number through this pipe: the child inherits the write
        // end across exec and is told its descriptor number as an argument.
        int fds[2];
        if (::pipe(fds) != 0) {
            problem = "no pipe";
            return;
        }
        xvfb = ::fork();
        if (xvfb == 0) {
            ::close(fds[0]);
            // Opened for reading and writing because the one descriptor replaces standard input as
            // well as both outputs.
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes the display number it took when it is ready.
        std::string number;
        // The parent has closed its own write end by now. Without that, a server that fails to
        // start would not show as end of file, and the loop would sit out the whole timeout.
        pollfd p{fds[0], POLLIN, 0};
        // Waits up to 10 s for each byte and stops at the newline, at end of file or on a timeout.
        // The bytes "99\n" give number "99" and so the name ":99".
        while (::poll(&p, 1, 10000) > 0) {
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        // No digit arrived: the server could not be executed, ended early or stayed silent. stop()
        // ends and reaps the child whichever it was.
        if (number.empty()) {
            problem = "Xvfb did not start";
            stop();
            return;
        }
        name = ":" + number;
    }
    ~VirtualDisplay() { stop(); }
    // May be called more than once: xvfb goes back to -1 after the child is reaped, so the
    // destructor does nothing after a failed start.
    void stop() {
        if (xvfb > 0) {
            ::kill(xvfb, SIGTERM);
            ::waitpid(xvfb, nullptr, 0);
            xvfb = -1;
        }
    }
    // The display's size is known only for a server started here, so tests expect a particular
    // automatic scale only when this is true.
    bool own() const { return xvfb > 0; }
};

// Shared by the tests of a suite and null between suites. WindowKeysTyped inherits the suite
// functions, so it gets a display of its own in the same way.
VirtualDisplay* xDisplay = nullptr;

// Gives each test a scratch copy of the example files to run programs in, and keeps a list of the
// processes started, so that a test that stops early leaves neither behind.
class WindowBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!xDisplay) xDisplay = new VirtualDisplay;
    }
    static void TearDownTestSuite() {
        delete xDisplay;
        xDisplay = nullptr;
    }

    void SetUp() override {
        // Skips before dir is set; TearDown takes an empty dir to mean there is nothing to delete.
        if (xDisplay->name.empty()) GTEST_SKIP() << xDisplay->problem;
        // The process id and test name keep test programs running side by side out of each other's
        // folders. A leftover folder of the same name is removed first.
        dir = fs::temp_directory_path() / ("koru_window_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(KORU_EXAMPLES, dir, fs::copy_options::recursive);
    }
    void TearDown() override {
        // Processes still listed here were never collected by waitExit, for example because an
        // ASSERT ended the test. They are killed before the folder they run in is deleted.
        for (pid_t pid : children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Starts a program of the build in the test folder with standard input
    // from /dev/null and its output in out.txt and err.txt. env: name=value
    // to set, or a bare name to remove.
    pid_t start(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}) {
        // A bare name is looked up in the build's folder; anything with a slash is used as given.
        // The child changes folder before execv, so a relative path would be resolved from the
        // test folder.
        std::string path = program.find('/') == std::string::npos ? binDir() + "/" + program : program;
        pid_t pid = ::fork();
        if (pid == 0) {
            // The child leaves with _exit, so it does not run the test program's exit handlers or
            // flush output buffers copied from the parent.
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            ::setenv("DISPLAY", xDisplay->name.c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Applied after the defaults above, so a test can override them: the bare name
            // "DISPLAY" takes away the display that was just set.
            for (const std::string& e : env) {
                size_t eq = e.find('=');
                if (eq == std::string::npos) ::unsetenv(e.c_str());
                else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            // Opened after the change of folder, so the relative names land in the test folder.
            // Each start empties the two output files, and a test that starts several programs
            // reads only the latest one's output.
            int in = ::open("/dev/null", O_RDONLY);
            int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
            // The pointers refer to the strings in path and args, which stay alive until execv
            // replaces the process; the null pointer ends the list.
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        children.push_back(pid);
        return pid;
    }

    // The exit status of a started program; -1 when it did not end in time
    // (it is then killed).
    int waitExit(pid_t pid, int seconds = 30) {
        // Polls every 20 ms instead of blocking in waitpid, so that a program that hangs fails its
        // test and does not stall the run.
        auto until = Clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        for (;;) {
            pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) break;
            if (Clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The process has been reaped on both ways out of the loop. Left in the list, its number
        // could belong to another process by the time TearDown kills what remains.
        std::erase(children, pid);
        if (status == -1) return -1;
        // Death by a signal is reported as a shell does it: SIGTERM, 15, gives 143. A program that
        // catches the signal and exits by itself gives its own status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int runToEnd(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {}) {
        return waitExit(start(program, args, env));
    }

    // Error text is mixed into the result, so callers must check what they get before they use it
    // as a window id.
    std::string xdotool(const std::string& args) {
        return run("DISPLAY=" + xDisplay->name + " xdotool " + args + " 2>&1");
    }

    // The visible window of a process ("" when none shows within 10 s).
    std::string windowOf(pid_t pid) {
        auto until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until) {
            std::string out = xdotool("search --onlyvisible --pid " + std::to_string(pid));
            std::istringstream lines(out);
            std::string id;
            // Takes the first word only if it is all digits; an error message or an empty answer
            // means trying again after 50 ms.
            if (lines >> id && id.find_first_not_of("0123456789") == std::string::npos) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }

    // The keys go to whichever window has the focus, so the focus is moved first and --sync waits
    // until it has. keyArgs may hold several X key names separated by blanks.
    void typeInto(const std::string& window, const std::string& keyArgs) {
        xdotool("windowfocus --sync " + window);
        xdotool("key --delay 20 " + keyArgs);
    }

    fs::path dir;
    std::vector<pid_t> children;
};

// The window's pixels are the PNG's, each repeated as the window enlarges:
// columns scale times, rows to the mode's 4:3 shape. Returns the scale.
int expectShownPixelForPixel(const RgbImage& window, const RgbImage& screen, int mode) {
    EXPECT_GT(screen.width, 0);
    // Also guards the division below: a screen without width is reported as a failure and gives
    // scale 0.
    if (screen.width <= 0 || window.width % screen.width != 0) {
        ADD_FAILURE() << "window " << window.width << " wide for a screen " << screen.width << " wide";
        return 0;
    }
    int scale = window.width / screen.width;
    PictureSize want = pictureSize(videoMode(mode), scale);
    EXPECT_EQ(window.height, want.height_px) << "scale " << scale;
    // With the wrong height the row mapping below would not hold, and a flood of mismatches would
    // hide the real cause.
    if (window.height != want.height_px) return scale;
    int mismatches = 0;
    std::string first;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            // Rows need not repeat evenly. For 200 screen rows in 960 window rows each is shown 4
            // or 5 times: y = 4 gives 800 / 960 = row 0, y = 5 gives 1000 / 960 = row 1, and y =
            // 959 gives row 199.
            int sx = x / scale, sy = int(int64_t(y) * screen.height / window.height);
            if (!samePixel(px(window, x, y), px(screen, sx, sy)) && mismatches++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(mismatches, 0) << "first at " << first;
    return scale;
}

TEST_F(WindowBackend, TheTextScreenIsShownInItsTruePixelsAtTheLargestScale) {
    int status = runToEnd("loopcheck", {"--display", "window", "--keys", "Down Down", "--screen-png", "screen.png",
                                        "--screen-text", "screen.txt"},
                          {"KORU_WINDOW_SNAPSHOT=window.png"});
    ASSERT_EQ(status, 0) << slurp(dir / "err.txt");
    EXPECT_EQ(slurp(dir / "err.txt"), "");
    ASSERT_NE(slurp(dir / "screen.txt").find("MENU"), std::string::npos);
    RgbImage window = readPngFile(dir / "window.png"), screen = readPngFile(dir / "screen.png");
    ASSERT_EQ(screen.width, 640);
    int scale = expectShownPixelForPixel(window, screen, 0);
    // 1920 x 1200 less the window frame takes 1280 x 800, not 1920 x 1200.
    if (xDisplay->own()) {
        EXPECT_EQ(scale, 2);
    }
}

TEST_F(WindowBackend, GraphicsModesAreShownPixelForPixelInTheMonitorsShape) {
    ASSERT_TRUE(fs::exists(KORU_TERMINAL_DEMO));
    // The empty entry stands for no wish: the variable is then removed, in case the tests' own
    // environment has it, and the window chooses its scale.
    for (const char* scale : {"", "1", "3"}) {
        std::vector<std::string> env{"KORU_WINDOW_SNAPSHOT=window.png"};
        if (*scale) env.push_back(std::string("KORU_WINDOW_SCALE=") + scale);
        else env.push_back("KORU_WINDOW_SCALE");
        int status = runToEnd(KORU_TERMINAL_DEMO, {"--display", "window", "--keys", "\"g\"", "--screen-png", "screen.png"},
                              env);
        ASSERT_EQ(status, 0) << slurp(dir / "err.txt");
        RgbImage window = readPngFile(dir / "window.png"), screen = readPngFile(dir / "screen.png");
        ASSERT_EQ(screen.width, 640);
        ASSERT_EQ(screen.height, 200);  // mode 2
        int shown = expectShownPixelForPixel(window, screen, 2);
        if (*scale) {
            // A scale that was asked for holds even where the picture is larger than the display:
            // 3 gives 1920 x 1440 on a display 1200 high.
            EXPECT_EQ(shown, std::atoi(scale));
        } else if (xDisplay->own()) {
            EXPECT_EQ(shown, 2);  // 1280 x 960 fits, 1920 x 1440 does not
        }
    }
}

TEST_F(WindowBackend, TheCursorIsShownInItsCellInTheCellsForeground) {
    // The demo's text screen leaves the cursor visible with the PC's usual
    // shape (scan lines 6 and 7 of 8: the bottom quarter of the cell).
    int status = runToEnd(KORU_TERMINAL_DEMO, {"--display", "window", "--keys", "Up", "--screen-png", "screen.png"},
                          {"KORU_WINDOW_SNAPSHOT=window.png", "KORU_WINDOW_SCALE=2"});
    ASSERT_EQ(status, 0) << slurp(dir / "err.txt");
    RgbImage window = readPngFile(dir / "window.png"), screen = readPngFile(dir / "screen.png");
    ASSERT_EQ(window.width, 1280);
    ASSERT_EQ(window.height, 800);
    // The box starts inside out, so the first pixel that differs sets all four edges. Since the
    // PNG does not show the cursor, the box around the differences is the cursor's place.
    int x0 = window.width, y0 = window.height, x1 = -1, y1 = -1, changed = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
            if (!samePixel(px(window, x, y), px(screen, x / 2, y / 2))) {
                ++changed;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    ASSERT_GT(changed, 0) << "no cursor shown";
    // One cell (16 x 32 at scale 2), its rows 24 .. 31.
    EXPECT_EQ(x0 / 16, x1 / 16);
    EXPECT_EQ(y0 / 32, y1 / 32);
    EXPECT_GE(y0 % 32, 24);
    // At most, not exactly, 128 pixels: those that already had the cursor's colour do not count as
    // changed.
    EXPECT_LE(changed, 16 * 8);
}

TEST_F(WindowBackend, WithoutATerminalTheWindowIsTheDefaultAndEndingItIsAnInterrupt) {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    // Kept to show that an interrupted program leaves its data file alone, unlike one left through
    // its menu.
    const std::string dataBefore = slurp(dir / "DATAFILE.DAT");
    enum class How { CloseButton, CtrlC, Sigterm };
    for (How how : {How::CloseButton, How::CtrlC, How::Sigterm}) {
        SCOPED_TRACE(int(how));
        // No --display and no --keys: standard input is not a terminal.
        pid_t pid = start("loopcheck", {"--screen-text", "screen.txt"});
        std::string window = windowOf(pid);
        ASSERT_NE(window, "") << "no window showed\n" << slurp(dir / "err.txt");
        if (how == How::CloseButton) {
            EXPECT_EQ(xdotool("getwindowname " + window), "loopcheck - BUTTER3.CIR\n");
            // The bar moves as in the terminal before the window is closed.
            typeInto(window, "Down");
            std::string why;
            ASSERT_TRUE(testing_x11::askWindowToClose(xDisplay->name, std::stoul(window), &why)) << why;
        } else if (how == How::CtrlC) {
            typeInto(window, "ctrl+c");
        } else {
            ::kill(pid, SIGTERM);
        }
        // 130 for all three endings. Had SIGTERM killed the program outright, waitExit would give
        // 143, so this also shows that the program ended in its own way.
        EXPECT_EQ(waitExit(pid), 130) << slurp(dir / "err.txt");
        EXPECT_EQ(slurp(dir / "err.txt"), "");
        EXPECT_NE(slurp(dir / "screen.txt").find("MENU"), std::string::npos);
        EXPECT_EQ(slurp(dir / "DATAFILE.DAT"), dataBefore);
        // No half-written temporary file may stay behind either.
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(WindowBackend, AWindowThatCannotOpenSaysWhyInOneLine) {
    int status = runToEnd("loopcheck", {"--display", "window"}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(status, 1);
    std::string err = slurp(dir / "err.txt");
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(err.rfind("loopcheck: cannot open the window: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(WindowBackend, WhenStandardErrorIsNoTerminalAFailureIsAlsoShownInAMessageBox) {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    // The missing data file is what makes the program fail.
    fs::remove(dir / "DATAFILE.DAT");
    pid_t pid = start("loopcheck", {});  // started as from the desktop menu
    unsigned long box = 0;
    for (int i = 0; i < 200 && !box; ++i) {
        box = testing_x11::findWindowNamed(xDisplay->name, "loopcheck error");
        if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(box, 0u) << "no message box\n" << slurp(dir / "err.txt");
    typeInto(std::to_string(box), "Return");
    EXPECT_EQ(waitExit(pid), 1);
    std::string err = slurp(dir / "err.txt");
    EXPECT_EQ(err.rfind("loopcheck: ", 0), 0u) << err;
    EXPECT_NE(err.find("DATAFILE.DAT"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The backend in this test program, keys typed into its window.
class WindowKeysTyped : public WindowBackend {
protected:
    void SetUp() override {
        WindowBackend::SetUp();
        // A skip in the base class returns only from the base SetUp, so it has to be asked for
        // here before xDisplay->name is used.
        if (IsSkipped()) return;
        if (!have("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        // These change the test program's own environment, since the window is opened in this
        // process, and must be in place before the backend is made.
        env.push_back(std::make_unique<ScopedEnv>("DISPLAY", xDisplay->name));
        env.push_back(std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", std::nullopt));
        env.push_back(std::make_unique<ScopedEnv>("SDL_AUDIODRIVER", "dummy"));
        env.push_back(std::make_unique<ScopedEnv>("KORU_WINDOW_SCALE", "1"));
        pc = std::make_unique<Pc>(makeWindowBackend(), "keys");
        pc->display().print("keys");
        // windowOf finds only visible windows, so a first picture is shown before the search.
        pc->present();
        window = windowOf(::getpid());
        ASSERT_NE(window, "");
    }
    void TearDown() override {
        // The window goes first, while the environment it was opened with still holds; only then
        // are the variables put back.
        pc.reset();
        env.clear();
        WindowBackend::TearDown();
    }
    // Held by pointer because a ScopedEnv cannot be copied or moved within a vector.
    std::vector<std::unique_ptr<ScopedEnv>> env;
    std::unique_ptr<Pc> pc;
    std::string window;
};

TEST_F(WindowKeysTyped, KeysArriveAsTheTerminalDeliversThem) {
    typeInto(window, "Up Down Left Right Prior Next Home End F1 F10 Insert Delete Return KP_Enter Escape BackSpace "
                     "Tab shift+Tab a shift+b 1 space ctrl+a");
    // In the order typed; Prior and Next are X's names for the page keys. Shift+Tab is two bytes
    // beginning with a zero, so its length is given; otherwise the string would end before it
    // began.
    const std::vector<std::string> want = {
        keys::kUp, keys::kDown, keys::kLeft, keys::kRight, keys::kPgUp, keys::kPgDn, keys::kHome, keys::kEnd, keys::kF1,
        keyCodeForName("F10"), keyCodeForName("Ins"), keyCodeForName("Del"), keys::kEnter, keys::kEnter, keys::kEsc,
        keys::kBackspace, keys::kTab, std::string{"\0\x0f", 2}, "a", "B", "1", " ", "\x01"};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(keyName(pc->waitKey()), keyName(want[i])) << "key " << i;
    // Nothing may be left over, such as a key of its own for Shift or Ctrl.
    EXPECT_EQ(pc->pollKey(), "");
}

TEST_F(WindowKeysTyped, TypedLinesAreEchoedAndEdited) {
    Display& d = pc->display();
    d.locate(5, 3);
    typeInto(window, "shift+h e l l o space shift+w z BackSpace Return");
    EXPECT_EQ(pc->readLine(), "Hello W");
    // Column 3 leaves two blanks in front; 2 + 7 + 3 makes the 12 characters compared. The blanks
    // after the W show that the z was also erased from the screen.
    EXPECT_EQ(d.rowText(5).substr(0, 12), "  Hello W   ");
}

TEST_F(WindowKeysTyped, AHeldKeyRepeats) {
    xdotool("windowfocus --sync " + window);
    // One xdotool command holds the key down for 1.2 s. A single press would count once, so more
    // than three can come only from repeats.
    xdotool("keydown Right sleep 1.2 keyup Right");
    int rights = 0;
    while (pc->pollKey() == keys::kRight) ++rights;
    EXPECT_GT(rights, 3);
}

TEST_F(WindowKeysTyped, TonesTakeTheirTimeWithOrWithoutAnAudioDevice) {
    for (const char* driver : {"dummy", "no-such-driver"}) {
        // The old window and its sound are gone before the driver is changed, and the new backend
        // is made under the new setting.
        pc.reset();
        ScopedEnv audio("SDL_AUDIODRIVER", driver);
        pc = std::make_unique<Pc>(makeWindowBackend(), "tones");
        pc->present();
        auto t0 = Clock::now();
        // Lengths are in ticks, 18.2 to the second: 0.15 s is 2.73 ticks.
        for (int i = 0; i < 3; ++i) pc->tone(1000 + 100 * i, 0.15 * 18.2);
        pc->beep();
        double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        // Three tones of 0.15 s, less the device's lead of at most two buffers.
        EXPECT_GT(seconds, 0.35) << driver;
    }
}

TEST_F(WindowBackend, TheLaunchersTitlePlaysAtTheSpeedOfItsTones) {
    auto t0 = Clock::now();
    int status = runToEnd("koru", {"--display", "window", "--keys", "snap", "--sound-log", "sound.log"});
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ASSERT_EQ(status, 0) << slurp(dir / "err.txt");
    EXPECT_EQ(slurp(dir / "err.txt"), "");
    std::istringstream log(slurp(dir / "sound.log"));
    std::string word;
    double hz, ticks, total = 0;
    // Reads the log word by word and adds up the tones' lengths: "tone 440 9.1" adds 9.1 / 18.2 =
    // 0.5 s. Other words are passed over.
    while (log >> word)
        if (word == "tone" && log >> hz >> ticks) total += ticks / 18.2;
    // Without tones in the log the comparison below would hold for any running time.
    ASSERT_GT(total, 1.0) << "the title plays no tones";
    // Only a lower limit, because starting and ending the program add time of their own.
    EXPECT_GT(seconds, total - 0.1);
}

}  // namespace
}  // namespace koru

#endif  // KORU_HAVE_SDL2
