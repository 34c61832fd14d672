#include "platform/backend_web.h"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/key_script.h"
#include "platform/screen_dump.h"
#include "platform/screen_picture.h"
#include "platform/window_frame.h"

namespace koru {

namespace {

// The page's side (web/device.js). A key comes as a key name of the key
// scripts ("Up", "F1", "Enter") or as "=" followed by the typed character.
// A picture comes twice when the text cursor shows: without it and with it
// (the page blinks between them as the window does; cursor is 0 otherwise).
EM_JS(void, koruWebShow, (const uint8_t* plain, const uint8_t* cursor, int width, int height, const char* text,
                          int cursorRow, int cursorColumn, int cursorStart, int cursorStop, int blinkMs), {
    const n = width * height * 4;
    Module.koru.show(HEAPU8.subarray(plain, plain + n), cursor ? HEAPU8.subarray(cursor, cursor + n) : null, width,
                     height, UTF8ToString(text),
                     { row: cursorRow, column: cursorColumn, start: cursorStart, stop: cursorStop, blinkMs: blinkMs });
});
// The room the page gives the screen, in canvas pixels.
EM_JS(int, koruWebAreaWidth, (), { return Module.koru.areaWidth(); });
EM_JS(int, koruWebAreaHeight, (), { return Module.koru.areaHeight(); });
EM_JS(int, koruWebNextKey, (char* buffer, int size), {
    const key = Module.koru.nextKey();
    if (key === undefined) return 0;
    return stringToUTF8(key, buffer, size);
});
EM_JS(void, koruWebFlushKeys, (), { Module.koru.flushKeys(); });
EM_JS(void, koruWebTone, (double frequencyHz, double seconds), { Module.koru.tone(frequencyHz, seconds); });
EM_JS(void, koruWebSetTitle, (const char* title), { Module.koru.setTitle(UTF8ToString(title)); });
EM_JS(void, koruWebFailure, (const char* message), { Module.koru.failure(UTF8ToString(message)); });
EM_JS(void, koruWebFinished, (), { Module.koru.finished(); });

// The beep of the PC speaker: 800 Hz for a quarter of a second.
constexpr double kBeepHz = 800;
constexpr double kBeepSeconds = 0.25;
// A program that only checks for keys gives the browser its turn this often.
constexpr double kBusyYieldMs = 25;
// How often the page gets a picture during a scripted run.
constexpr double kScriptedShowMs = 200;
// How often a wait looks at the page's key queue.
constexpr int kWaitStepMs = 15;

class WebBackend : public Backend {
public:
    explicit WebBackend(bool scripted) : scripted_(scripted) {}

    // The picture as the window shows it (platform/window_frame.h): the
    // largest whole scale that fits, the monitor's shape of the mode.
    void present(const Display& display) override {
        shown_ = &display;
        // Under a script no time passes: the page gets a picture now and
        // then (and the final one at finish), not one for every frame.
        const double now = emscripten_get_now();
        if (scripted_ && now - lastShownAt_ < kScriptedShowMs) return;
        lastShownAt_ = now;
        const int areaWidth = koruWebAreaWidth(), areaHeight = koruWebAreaHeight();
        if (shownVersion_ == display.version() && shownMode_ == display.mode().number && areaWidth == areaWidth_ &&
            areaHeight == areaHeight_)
            return;
        shownVersion_ = display.version();
        shownMode_ = display.mode().number;
        areaWidth_ = areaWidth;
        areaHeight_ = areaHeight;
        const PictureSize size = pictureSize(display.mode(), fitScale(display.mode(), areaWidth, areaHeight));
        RgbImage picture = renderScreen(display);
        toRgba(scalePicture(picture, size.width_px, size.height_px), plain_);
        const bool cursor = textCursorShown(display);
        if (cursor) {
            drawTextCursor(picture, display);
            toRgba(scalePicture(picture, size.width_px, size.height_px), cursor_);
        }
        koruWebShow(plain_.data(), cursor ? cursor_.data() : nullptr, size.width_px, size.height_px,
                    screenText(display).c_str(), display.cursorRow(), display.cursorColumn(), display.cursorStart(),
                    display.cursorStop(), kBlinkHalfPeriodMs);
    }

    std::string readKey(bool wait) override {
        for (;;) {
            std::string key = nextKey();
            if (!key.empty() || !wait) {
                if (key.empty()) yieldWhenBusy();
                return key;
            }
            emscripten_sleep(kWaitStepMs);
            lastYield_ = emscripten_get_now();
            if (shown_) present(*shown_);  // the page may have changed size
        }
    }

    void flushKeys() override { koruWebFlushKeys(); }

    void tone(double frequencyHz, double seconds) override {
        if (scripted_) return;
        koruWebTone(frequencyHz, seconds);
        emscripten_sleep(unsigned(seconds * 1000));
    }
    void beep() override { tone(kBeepHz, kBeepSeconds); }

    void pause(double seconds) override {
        if (scripted_) return;
        const double end = emscripten_get_now() + seconds * 1000;
        for (double now = emscripten_get_now(); now < end; now = emscripten_get_now()) {
            if (!nextKey().empty()) return;
            emscripten_sleep(unsigned(std::min<double>(kWaitStepMs, end - now)));
        }
    }

    void setTitle(const std::string& title) override { koruWebSetTitle(title.c_str()); }
    void showFailure(const std::string& message) override { koruWebFailure(message.c_str()); }
    void finish(const Display& display) override {
        lastShownAt_ = -kScriptedShowMs;
        present(display);
        koruWebFinished();
    }
    bool scripted() const override { return scripted_; }

private:
    std::string nextKey() {
        char buffer[64];
        if (koruWebNextKey(buffer, sizeof buffer) == 0) return "";
        const std::string token = buffer;
        if (token.size() > 1 && token[0] == '=') return utf8ToCp437(token.substr(1));
        return keyCodeForName(token);
    }

    static void toRgba(const RgbImage& picture, std::vector<uint8_t>& rgba) {
        rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
        for (size_t i = 0, n = size_t(picture.width) * size_t(picture.height); i < n; ++i) {
            std::copy_n(&picture.rgb[i * 3], 3, &rgba[i * 4]);
            rgba[i * 4 + 3] = 255;
        }
    }

    void yieldWhenBusy() {
        const double now = emscripten_get_now();
        if (now - lastYield_ < kBusyYieldMs) return;
        emscripten_sleep(0);
        lastYield_ = emscripten_get_now();
    }

    bool scripted_;
    const Display* shown_ = nullptr;
    int areaWidth_ = 0, areaHeight_ = 0;
    uint64_t shownVersion_ = ~uint64_t(0);
    int shownMode_ = -1;
    std::vector<uint8_t> plain_, cursor_;
    double lastYield_ = 0;
    double lastShownAt_ = -kScriptedShowMs;
};

}  // namespace

std::unique_ptr<Backend> makeWebBackend(bool scripted) { return std::make_unique<WebBackend>(scripted); }

}  // namespace koru
