// The terminal backend on a pseudo-terminal: the test is the terminal. It
// types into the master side and reads what the backend draws.
#include "platform/backend_terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/display.h"
#include "platform/pc.h"
#include "platform/terminal_image.h"
#include "platform/window_frame.h"
#include "terminal_image_decoders.h"
#include "virtual_terminal.h"

namespace koru {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

class Pty : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ioctl(master_, TIOCSWINSZ, &ws);
        ASSERT_EQ(tcgetattr(slave_, &original_), 0);
        // Everything the backend writes is collected, so that it never
        // blocks on a full pseudo-terminal.
        reader_ = std::thread([this] {
            char buf[4096];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                ssize_t n = ::read(master_, buf, sizeof buf);
                if (n <= 0) continue;
                std::lock_guard<std::mutex> lock(mutex_);
                output_.append(buf, size_t(n));
            }
        });
    }
    void TearDown() override {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }

    void typeKeys(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    std::string output() {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }
    // Waits until the output has stopped growing.
    std::string settledOutput() {
        std::string last;
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            std::string now = output();
            if (now == last && !now.empty()) return now;
            last = now;
        }
        return last;
    }

    int master_ = -1, slave_ = -1;
    termios original_{};
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string output_;
};

TEST_F(Pty, DrawsOnTheAlternateScreenAndRestoresTheTerminal) {
    {
        TerminalBackend backend(slave_, false);
        termios raw{};
        tcgetattr(slave_, &raw);
        EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG)) << "raw mode";

        Display d;
        d.locate(3, 10);
        d.setColor(15, 1);
        d.print("\xc9\xcd\xbb hello");
        backend.present(d);
        std::string out = settledOutput();
        EXPECT_EQ(out.rfind("\x1b[?1049h", 0), 0u) << "starts on the alternate screen";
        test::VirtualTerminal vt(25, 80);
        vt.feed(out);
        EXPECT_EQ(vt.at(3, 10).ch, U'╔');
        EXPECT_EQ(vt.at(3, 14).ch, U'h');
        EXPECT_EQ(vt.at(3, 14).fg, 15);
        EXPECT_EQ(vt.at(3, 14).bg, test::sgrColorOf(1));
        EXPECT_EQ(vt.cursorRow(), 3);
        EXPECT_EQ(vt.cursorColumn(), 19);

        // Nothing changed: nothing sent.
        size_t before = output().size();
        backend.present(d);
        EXPECT_EQ(settledOutput().size(), before);
    }
    std::string out = settledOutput();
    const std::string leave = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
    ASSERT_GE(out.size(), leave.size());
    EXPECT_EQ(out.substr(out.size() - leave.size()), leave) << "colours, cursor and main screen restored";
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, original_.c_lflag);
    EXPECT_EQ(after.c_iflag, original_.c_iflag);
    EXPECT_EQ(after.c_oflag, original_.c_oflag);
}

TEST_F(Pty, TheTitleGetsOnlyPrintableCharacters) {
    {
        TerminalBackend backend(slave_, false);
        // A file name with ESC, BEL, a C1 control code (0x9B, CSI in 8 bits)
        // and code page 437 letters.
        backend.setTitle(std::string("loopcheck - A\x9b" "31m\x1b]0;x\x07\x81.CIR"));
        const std::string out = settledOutput();
        EXPECT_NE(out.find("\x1b]2;loopcheck - A\u00a231m]0;x\u00fc.CIR\x07"), std::string::npos);
        // No byte of the C1 range stands alone (only inside UTF-8 sequences).
        const size_t start = out.find("\x1b]2;");
        ASSERT_NE(start, std::string::npos);
        const std::string title = out.substr(start, out.find('\x07', start) - start);
        EXPECT_EQ(title.find('\x9b'), std::string::npos);
        // A huge name is cut.
        backend.setTitle(std::string(100000, 'N'));
        EXPECT_EQ(settledOutput().find(std::string(200, 'N')), std::string::npos);
    }
}

TEST_F(Pty, ReadsKeysWithTheEscTimeout) {
    TerminalBackend backend(slave_, false);
    EXPECT_EQ(backend.readKey(false), "");
    typeKeys("\x1b[Aq");
    EXPECT_EQ(backend.readKey(true), keys::kUp);
    EXPECT_EQ(backend.readKey(true), "q");

    // A lone Esc is a key once its timeout has passed.
    typeKeys("\x1b");
    auto start = Clock::now();
    EXPECT_EQ(backend.readKey(true), keys::kEsc);
    EXPECT_GE(secondsSince(start), TerminalInput::kEscTimeoutMs / 1000.0 * 0.9);

    // An Esc whose sequence comes in a second write is still one key.
    typeKeys("\x1b");
    std::thread later([&] { typeKeys("OQ"); });
    EXPECT_EQ(backend.readKey(true), keys::kF2);
    later.join();

    typeKeys("abc");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    backend.flushKeys();
    EXPECT_EQ(backend.readKey(false), "");

    // Ctrl-C interrupts at once, ahead of keys typed before it.
    typeKeys("x\x03");
    EXPECT_THROW(backend.readKey(true), Interrupted);
}

// Screens sent in quick succession are held back to one every 30 ms, but
// the first after a wait goes out at once: a message shown right after a
// key, before a long computation, is seen while the computation lasts.
TEST_F(Pty, TheFirstScreenAfterAWaitIsSentAtOnce) {
    TerminalBackend backend(slave_, false);
    Display d;
    d.print("ready");
    backend.present(d);
    typeKeys("b");
    EXPECT_EQ(backend.readKey(true), "b");  // no time to speak of since "ready"
    d.locate(9, 5);
    d.print("busy");
    backend.present(d);
    // The program now computes and presents nothing more.
    test::VirtualTerminal vt(25, 80);
    vt.feed(settledOutput());
    EXPECT_EQ(vt.at(9, 5).ch, U'b');
    EXPECT_EQ(vt.at(9, 8).ch, U'y');

    // Without a wait in between, a screen right after another is held back
    // until the program waits.
    d.locate(10, 5);
    d.print("sent");
    backend.present(d);
    const auto sent = Clock::now();
    d.locate(10, 5);
    d.print("held");
    backend.present(d);
    const bool quick = secondsSince(sent) < 0.025;  // a loaded machine may take longer
    test::VirtualTerminal held(25, 80);
    held.feed(settledOutput());
    if (quick) {
        EXPECT_EQ(held.at(10, 5).ch, U's');
    }
    typeKeys("x");
    EXPECT_EQ(backend.readKey(true), "x");
    test::VirtualTerminal shown(25, 80);
    shown.feed(settledOutput());
    EXPECT_EQ(shown.at(10, 5).ch, U'h');
}

TEST_F(Pty, TonesTakeTheirTimeAndPausesEndOnAKey) {
    TerminalBackend backend(slave_, false);
    auto start = Clock::now();
    backend.tone(440, 0.3);
    EXPECT_GE(secondsSince(start), 0.29);

    // A key typed during a tone waits for the program; a tone does not end
    // early for it.
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        typeKeys("k");
    });
    start = Clock::now();
    backend.tone(440, 0.3);
    EXPECT_GE(secondsSince(start), 0.29);
    typist.join();
    EXPECT_EQ(backend.readKey(false), "k");

    // The pause ends at the key, which is consumed.
    typist = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        typeKeys("p");
    });
    start = Clock::now();
    backend.pause(20);
    EXPECT_LT(secondsSince(start), 10.0);
    typist.join();
    EXPECT_EQ(backend.readKey(false), "");

    start = Clock::now();
    backend.pause(0.2);  // no key: the whole time
    EXPECT_GE(secondsSince(start), 0.19);

    backend.beep();
    EXPECT_NE(settledOutput().find('\a'), std::string::npos);
}

TEST_F(Pty, SuspendHandsBackTheModesAndResumeRedraws) {
    TerminalBackend backend(slave_, false);
    Display d;
    d.print("screen");
    backend.present(d);
    backend.suspend();
    termios during{};
    tcgetattr(slave_, &during);
    EXPECT_EQ(during.c_lflag, original_.c_lflag);
    size_t mark = settledOutput().size();
    backend.resume();
    std::string redrawn = settledOutput().substr(mark);
    EXPECT_EQ(redrawn.rfind("\x1b[?1049h", 0), 0u);
    EXPECT_NE(redrawn.find("screen"), std::string::npos) << "the screen is drawn again";
    termios raw{};
    tcgetattr(slave_, &raw);
    EXPECT_FALSE(raw.c_lflag & ICANON);
}

TEST_F(Pty, OnlyOneTerminalBackendAtATime) {
    TerminalBackend first(slave_, false);
    EXPECT_THROW(TerminalBackend(slave_, false), FatalError);
}


// ---- graphics through the terminal ------------------------------------------

// A busy plot: lines across the 640 x 200 screen and a label.
void drawBusyPlot(Display& d) {
    d.setMode(2);
    for (int k = 0; k < 10; ++k) d.line(0, k * 20, 639, 199 - k * 20, 1);
    d.locate(2, 60);
    d.print("x 1KHz");
}

void setPixelSize(int fd, int rows, int columns, int width_px, int height_px) {
    winsize ws{};
    ws.ws_row = uint16_t(rows);
    ws.ws_col = uint16_t(columns);
    ws.ws_xpixel = uint16_t(width_px);
    ws.ws_ypixel = uint16_t(height_px);
    ioctl(fd, TIOCSWINSZ, &ws);
}

TEST_F(Pty, ATerminalThatDoesNotAnswerGetsBrailleAtOnce) {
    const auto start = Clock::now();
    TerminalBackend backend(slave_, false, "auto");
    EXPECT_LT(secondsSince(start), 1.0) << "no hang on a silent terminal";
    Display d;
    drawBusyPlot(d);
    backend.present(d);
    const std::string out = settledOutput();
    EXPECT_NE(out.find("\x1b[c"), std::string::npos) << "the terminal was asked";
    EXPECT_NE(out.find("\xe2\xa0"), std::string::npos) << "braille dots";
    EXPECT_EQ(out.find("\x1bP"), std::string::npos) << "no sixel";
}

TEST_F(Pty, SixelAndKittyShowTheTruePixelsAndSendOnlyWhatChanged) {
    for (const char* protocol : {"sixel", "kitty"}) {
        SCOPED_TRACE(protocol);
        setPixelSize(master_, 40, 120, 1200, 800);  // cells of 10 x 20 pixels
        {
            TerminalBackend backend(slave_, false, protocol);
            Display d;
            drawBusyPlot(d);
            backend.present(d);
            const std::string first = settledOutput();
            // The picture of --screen-png, enlarged by the largest whole factor
            // that leaves the last row free: 640 x 200 shown 4:3 at scale 1.
            const VideoMode& m = d.mode();
            const PictureSize ps = pictureSize(m, fitScale(m, 1200, 780));
            const RgbImage want = scalePicture(renderScreen(d), ps.width_px, ps.height_px);
            const RgbImage shown = std::string(protocol) == "sixel" ? test::decodeSixel(first) : test::decodeKitty(first);
            ASSERT_EQ(shown.width, want.width);
            ASSERT_EQ(shown.height, want.height);
            EXPECT_EQ(shown.rgb, want.rgb);
            // A cursor step on the plot: a small circle moves.
            d.circle(200, 30, 4, 1);
            backend.present(d);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            backend.readKey(false);
            backend.present(d);
            const std::string all = settledOutput();
            const size_t step = all.size() - first.size();
            EXPECT_GT(step, 0u);
            EXPECT_LT(double(step), 0.05 * double(first.size())) << step << " of " << first.size();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        output_.clear();
    }
}

TEST_F(Pty, BrailleSendsOnlyTheChangedCells) {
    TerminalBackend backend(slave_, false, "braille");
    Display d;
    drawBusyPlot(d);
    backend.present(d);
    const std::string first = settledOutput();
    d.circle(200, 30, 4, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    backend.present(d);
    const size_t step = settledOutput().size() - first.size();
    EXPECT_GT(step, 0u);
    EXPECT_LT(double(step), 0.01 * double(first.size())) << step << " of " << first.size();
}

}  // namespace
}  // namespace koru
