// A small program on the platform for the terminal check in tmux
// (tests/platform/terminal_tmux_test.cpp): a text screen that names each
// key pressed, and commands that end it in every way a program can end.
//
//   g  graphics mode 2 with a plot and a highlighted text band
//   t  text mode again
//   b  busy for 20 seconds without waiting for a key (no screen updates)
//   s  a child process: a shell command that shows its terminal modes
//   p  a pause of 30 seconds that a key ends
//   f  a FatalError          a  abort()          q  a normal end
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/pc.h"

namespace {

std::string keyName(const std::string& k) {
    using namespace koru;
    if (k == keys::kUp) return "Up";
    if (k == keys::kDown) return "Down";
    if (k == keys::kLeft) return "Left";
    if (k == keys::kRight) return "Right";
    if (k == keys::kPgUp) return "PgUp";
    if (k == keys::kPgDn) return "PgDn";
    if (k == keys::kHome) return "Home";
    if (k == keys::kEnd) return "End";
    if (k == keys::kF1) return "F1";
    if (k == keys::kF2) return "F2";
    if (k == keys::kEnter) return "Enter";
    if (k == keys::kEsc) return "Esc";
    if (k == keys::kBackspace) return "Backspace";
    if (k == keys::kTab) return "Tab";
    if (keys::isExtended(k)) return "scan " + std::to_string(uint8_t(k[1]));
    if (k.size() == 1 && uint8_t(k[0]) >= 0x20) return "char " + std::to_string(uint8_t(k[0]));
    return "code " + std::to_string(uint8_t(k[0]));
}

void textScreen(koru::Pc& pc) {
    koru::Display& d = pc.display();
    d.setMode(0);
    d.setColor(7, 8);
    d.clear();
    d.setColor(0, 7);
    d.locate(1, 1);
    d.print(" TERMINAL DEMO" + std::string(66, ' '));
    d.setColor(14, 1);
    d.locate(3, 5);
    d.print("\xda\xc4\xc4\xc4\xbf");
    d.locate(4, 5);
    d.print("\xb3 \xf8 \xb3");
    d.locate(5, 5);
    d.print("\xc0\xc4\xc4\xc4\xd9");
    d.setColor(7, 8);
    d.locate(7, 5);
    d.print("pid " + std::to_string(getpid()));
    d.setColor(0, 7);
    d.locate(25, 1);
    d.print(" q Quit  g Graphics  b Busy  f Fail  a Abort" + std::string(36, ' '));
    d.setColor(7, 8);
}

void graphicsScreen(koru::Pc& pc) {
    koru::Display& d = pc.display();
    d.setMode(2);
    d.line(0, 100, 639, 100);
    d.circle(320, 100, 150);
    d.locate(2, 3);
    d.print("GRAPH");
    d.locate(10, 60);
    d.print("Margin");
    koru::PixelBlock band = d.readBlock(59 * 8, 9 * 8, 66 * 8 - 1, 10 * 8 - 1);
    d.writeBlockInverted(59 * 8, 9 * 8, band);
}

}  // namespace

int main(int argc, char** argv) {
    return koru::runProgram(argc, argv, {"terminal_demo", "terminal check program"}, [](koru::Pc& pc) {
        textScreen(pc);
        for (;;) {
            std::string k = pc.waitKey();
            koru::Display& d = pc.display();
            if (k == "q") return;
            if (k == "f") throw koru::FatalError("the demo failed on purpose");
            if (k == "a") std::abort();
            if (k == "g") {
                graphicsScreen(pc);
                continue;
            }
            if (k == "t") {
                textScreen(pc);
                continue;
            }
            if (k == "b") {
                d.locate(9, 5);
                d.print("busy    ");
                pc.present();
                auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (std::chrono::steady_clock::now() < end) {
                }
                continue;
            }
            if (k == "s") {
                pc.runCommand("echo child; stty -a | grep -o -- '-*icanon' ; sleep 1");
                continue;
            }
            if (k == "p") {
                d.locate(9, 5);
                d.print("pause   ");
                pc.pause(30);
                d.locate(9, 5);
                d.print("resumed ");
                continue;
            }
            if (!d.graphics()) {
                d.locate(9, 5);
                d.print("key: " + keyName(k) + std::string(20, ' '));
            }
        }
    });
}
