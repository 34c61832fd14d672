#include "platform/backend_window.h"
#include "platform/printable.h"

#include "platform/pc.h"
#include "platform/window_plugin.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/png.h"
#include "platform/square_wave.h"
#include "platform/window_frame.h"
#include "platform/window_keys.h"

namespace koru {

namespace {

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Room left round the picture for the window's frame when it is sized to fit
// the desktop.
constexpr int kFrameAllowanceWidth_px = 16;
constexpr int kFrameAllowanceHeight_px = 64;
// Loudness of the square wave (a quarter of full scale: a square wave is loud).
constexpr int16_t kToneAmplitude = 8192;
// Sound queued beyond this means the device has stalled: it is dropped.
constexpr double kMaxQueuedSeconds = 2.0;

const std::string kCtrlC = "\x03";

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

int envScale() {
    const char* s = std::getenv("KORU_WINDOW_SCALE");
    if (!s || !*s) return 0;
    int v = std::atoi(s);
    return v >= 1 && v <= 16 ? v : 0;
}

// ALSA's library reports a machine without a sound card on standard error
// while SDL looks for an audio device; here that only means a silent
// speaker, so its reports are silenced. (libasound is loaded by SDL at run
// time; when it is not installed there is nothing to silence.)
void quietAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaReports() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(quietAlsaReport);
    // The library stays loaded: SDL opens the same one and the handler holds.
}

// A picture of the window's surface as it is now.
RgbImage readSurface(SDL_Surface* surface) {
    RgbImage img;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return img;
    img.width = rgb->w;
    img.height = rgb->h;
    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    SDL_LockSurface(rgb);
    for (int y = 0; y < img.height; ++y) {
        const auto* from = static_cast<const uint8_t*>(rgb->pixels) + size_t(y) * size_t(rgb->pitch);
        std::copy(from, from + size_t(img.width) * 3, &img.rgb[size_t(y) * size_t(img.width) * 3]);
    }
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    return img;
}

class WindowBackend : public Backend {
public:
    WindowBackend() {
        // A program waiting at a menu should not keep the screen saver away.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // Only a desktop will do: SDL would otherwise settle for a display
        // nobody sees (offscreen) and the program would wait there for ever.
        // SDL_VIDEODRIVER, when set, still chooses.
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        if (!chosen || !*chosen) {
            std::string drivers;
            if (envSet("DISPLAY")) drivers = "x11";
            if (envSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
            if (drivers.empty())
                throw FatalError("cannot open the window: there is no desktop (neither DISPLAY nor WAYLAND_DISPLAY is set)");
            SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        }
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw FatalError(std::string("cannot open the window: ") + SDL_GetError());
        // The window itself is made at the first present(), when the size
        // of its picture is known.
        sdl_ = true;
        title_ = program_invocation_short_name;
        fixedScale_ = envScale();
        openAudio();
    }

    ~WindowBackend() override { close(); }

    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // ---- screen ------------------------------------------------------------

    void present(const Display& display) override {
        if (!sdl_) return;
        pumpEvents(0);
        takeScreen(display);
        drawIfNeeded();
    }

    void setTitle(const std::string& title) override {
        title_ = printableTitle(title);
        if (window_) SDL_SetWindowTitle(window_, title_.c_str());
    }

    void suspend() override {
        if (!window_ || hidden_) return;
        SDL_HideWindow(window_);
        hidden_ = true;
    }

    void resume() override {
        if (!window_ || !hidden_) return;
        hidden_ = false;
        if (shown_) {
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
        }
        needsDraw_ = true;
        drawIfNeeded();
    }

    // Said in a message box over the window when standard error is not a
    // terminal the user sees (a program started from the desktop menu); it
    // waits for OK.
    void showFailure(const std::string& message) override {
        if (!sdl_ || hidden_ || isatty(STDERR_FILENO)) return;
        std::string boxTitle = std::string(program_invocation_short_name) + " error";
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, boxTitle.c_str(), message.c_str(), shown_ ? window_ : nullptr);
    }

    void finish(const Display& display) override {
        if (!sdl_) return;
        std::string error;
        try {
            // The final screen, with no more events taken: a close request
            // now changes nothing.
            if (window_ && shown_) {
                takeScreen(display);
                draw(cursorApplies_);
                if (const char* path = std::getenv("KORU_WINDOW_SNAPSHOT"); path && *path) {
                    SDL_Surface* surface = SDL_GetWindowSurface(window_);
                    RgbImage img = surface ? readSurface(surface) : RgbImage{};
                    if (!writePng(img, path, &error) && error.empty()) error = "cannot write the window snapshot";
                }
            }
            // Let the last sound play out (a program that ends on a tone).
            int64_t end = std::min(playEndMs_, nowMs() + 1000);
            while (audio_ && nowMs() < end) SDL_Delay(10);
        } catch (...) {
        }
        close();
        if (!error.empty()) throw std::runtime_error(error);
    }

    // ---- keyboard ----------------------------------------------------------

    std::string readKey(bool wait) override {
        if (wait)
            waitUntil(-1, [&] { return !keys_.empty(); });
        else if (sdl_) {
            pumpEvents(0);
            drawIfNeeded();
        }
        if (keys_.empty()) return "";
        std::string k = std::move(keys_.front());
        keys_.pop_front();
        return k;
    }

    void flushKeys() override {
        if (sdl_) pumpEvents(0);
        keys_.clear();
    }

    // ---- speaker and clock ------------------------------------------------------

    void tone(double frequencyHz, double seconds) override {
        if (!(seconds > 0)) return;
        seconds = std::min(seconds, 3600.0);
        int64_t start = std::max(nowMs(), playEndMs_);
        playEndMs_ = start + int64_t(seconds * 1000.0 + 0.5);
        queueSound(frequencyHz, seconds);
        // The tone ends on the clock of what has been queued, less what the
        // device holds in its buffers, so that the next tone follows without
        // a gap; a device slower to start than the clock only delays the sound.
        waitUntil(playEndMs_ - audioLeadMs_, [] { return false; });
    }

    void beep() override {
        int64_t start = std::max(nowMs(), playEndMs_);
        playEndMs_ = start + int64_t(kBeepSeconds * 1000.0);
        queueSound(kBeepHz, kBeepSeconds);
    }

    void pause(double seconds) override {
        if (!(seconds > 0)) return;
        int64_t until = nowMs() + int64_t(std::min(seconds, 86400.0) * 1000.0 + 0.5);
        if (waitUntil(until, [&] { return !keys_.empty(); })) keys_.pop_front();  // the key that ended it
    }

private:
    void openAudio() {
        silenceAlsaReports();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no audio: the speaker is silent
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!audio_ || have.freq <= 0) {
            if (audio_) SDL_CloseAudioDevice(audio_);
            audio_ = 0;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        sampleRate_ = have.freq;
        // Two device buffers: what the device has taken but not yet played.
        audioLeadMs_ = int64_t(2000.0 * have.samples / have.freq);
        SDL_PauseAudioDevice(audio_, 0);
    }

    void queueSound(double frequencyHz, double seconds) {
        if (!audio_) return;
        if (double(SDL_GetQueuedAudioSize(audio_)) / (2.0 * sampleRate_) > kMaxQueuedSeconds)
            SDL_ClearQueuedAudio(audio_);
        std::vector<int16_t> samples = squareWave(frequencyHz, seconds, sampleRate_, kToneAmplitude);
        if (!samples.empty()) SDL_QueueAudio(audio_, samples.data(), Uint32(samples.size() * sizeof(int16_t)));
    }

    void close() {
        if (audio_) {
            SDL_CloseAudioDevice(audio_);
            audio_ = 0;
        }
        if (window_) {
            SDL_StopTextInput();
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (sdl_) {
            SDL_Quit();
            sdl_ = false;
        }
    }

    // Takes a new picture of the display when it has changed.
    void takeScreen(const Display& display) {
        const VideoMode* mode = &display.mode();
        bool modeChanged = mode != mode_;
        if (!modeChanged && taken_ && display.version() == version_) return;
        taken_ = true;
        version_ = display.version();
        mode_ = mode;
        std::string fontProblem;
        picture_ = renderScreen(display, &fontProblem);
        if (!fontProblem.empty() && !fontReported_) {
            // Said once: without the font the window shows no text at all.
            std::cerr << program_invocation_short_name << ": the window shows no text: " << fontProblem << "\n";
            fontReported_ = true;
        }
        cursorApplies_ = textCursorShown(display);
        pictureWithCursor_ = picture_;
        if (cursorApplies_) drawTextCursor(pictureWithCursor_, display);
        scaledFor_ = {};
        blinkEpochMs_ = nowMs();  // a cursor that moved shows at once
        needsDraw_ = true;
        if (!window_) {
            openWindow();
        } else if (modeChanged) {
            PictureSize p = windowSizeForMode();
            if (!userResized_) {
                SDL_SetWindowSize(window_, p.width_px, p.height_px);
                keepOnScreen(p);
            }
        }
        if (!shown_ && !hidden_) {
            SDL_ShowWindow(window_);
            shown_ = true;
        }
    }

    void openWindow() {
        PictureSize p = windowSizeForMode();
        window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, p.width_px,
                                   p.height_px, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) throw FatalError(std::string("cannot open the window: ") + SDL_GetError());
        SDL_StartTextInput();
    }

    // A window that grew with its mode is moved back inside the desktop it is
    // on, so that no row of the picture is lost below the screen's edge.
    void keepOnScreen(const PictureSize& p) {
        SDL_Rect area{};
        const int index = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &area) != 0) return;
        int x = 0, y = 0, top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
        const int nx = std::max(area.x + left, std::min(x, area.x + area.w - p.width_px - right));
        const int ny = std::max(area.y + top, std::min(y, area.y + area.h - p.height_px - bottom));
        if (nx != x || ny != y) SDL_SetWindowPosition(window_, nx, ny);
    }

    // The size the window takes for the mode: its picture at the largest
    // scale that fits the desktop (the one it is on).
    PictureSize windowSizeForMode() {
        int scale = fixedScale_;
        if (scale == 0) {
            SDL_Rect area{};
            int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
            if (SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &area) == 0)
                scale = fitScale(*mode_, area.w - kFrameAllowanceWidth_px, area.h - kFrameAllowanceHeight_px);
            else
                scale = 1;
        }
        PictureSize p = pictureSize(*mode_, scale);
        if (!userResized_) {
            requestedWidth_ = p.width_px;
            requestedHeight_ = p.height_px;
        }
        return p;
    }

    bool blinkOn() const { return ((nowMs() - blinkEpochMs_) / kBlinkHalfPeriodMs) % 2 == 0; }

    int64_t msToNextBlink() const {
        int64_t inPhase = (nowMs() - blinkEpochMs_) % kBlinkHalfPeriodMs;
        return kBlinkHalfPeriodMs - inPhase;
    }

    void drawIfNeeded() {
        if (!window_ || !shown_ || hidden_ || !mode_) return;
        bool phase = cursorApplies_ && blinkOn();
        if (needsDraw_ || phase != drawnPhase_) draw(phase);
    }

    void draw(bool cursorOn) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || !mode_) return;  // no surface yet (minimised): drawn when it comes back
        int scale = fixedScale_ ? fixedScale_ : fitScale(*mode_, surface->w, surface->h);
        PictureSize p = pictureSize(*mode_, scale);
        if (scaledFor_.width_px != p.width_px || scaledFor_.height_px != p.height_px) {
            scaledPlain_ = scalePicture(picture_, p.width_px, p.height_px);
            scaledCursor_ = cursorApplies_ ? scalePicture(pictureWithCursor_, p.width_px, p.height_px) : RgbImage{};
            scaledFor_ = p;
        }
        RgbImage& shown = cursorOn && cursorApplies_ ? scaledCursor_ : scaledPlain_;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(shown.rgb.data(), shown.width, shown.height, 24,
                                                                 shown.width * 3, SDL_PIXELFORMAT_RGB24);
        if (source) {
            SDL_Rect at{(surface->w - shown.width) / 2, (surface->h - shown.height) / 2, shown.width, shown.height};
            SDL_BlitSurface(source, nullptr, surface, &at);
            SDL_FreeSurface(source);
        }
        SDL_UpdateWindowSurface(window_);
        needsDraw_ = false;
        drawnPhase_ = cursorOn && cursorApplies_;
    }

    // Takes the pending events, waiting up to timeoutMs for the first.
    void pumpEvents(int timeoutMs) {
        SDL_Event ev;
        bool got = timeoutMs > 0 ? SDL_WaitEventTimeout(&ev, timeoutMs) != 0 : SDL_PollEvent(&ev) != 0;
        while (got) {
            handle(ev);
            got = SDL_PollEvent(&ev) != 0;
        }
    }

    void handle(const SDL_Event& ev) {
        switch (ev.type) {
        case SDL_QUIT: throw Interrupted{};
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE: throw Interrupted{};
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (ev.window.data1 != requestedWidth_ || ev.window.data2 != requestedHeight_) userResized_ = true;
                needsDraw_ = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: needsDraw_ = true; break;
            default: break;
            }
            break;
        case SDL_KEYDOWN: {
            std::string k = keyForKeyPress(ev.key.keysym.sym, ev.key.keysym.mod);
            if (k == kCtrlC) throw Interrupted{};
            if (!k.empty()) keys_.push_back(std::move(k));
            break;
        }
        case SDL_TEXTINPUT:
            for (std::string& k : keysForText(ev.text.text)) keys_.push_back(std::move(k));
            break;
        default: break;
        }
    }

    // Handles events and keeps the picture (and the blinking cursor) up to
    // date until done() or the clock reaches untilMs (-1: no limit). True
    // when done() ended it.
    template <class Done>
    bool waitUntil(int64_t untilMs, Done done) {
        for (;;) {
            if (sdl_) {
                pumpEvents(0);
                drawIfNeeded();
            }
            if (done()) return true;
            int64_t now = nowMs();
            if (untilMs >= 0 && now >= untilMs) return false;
            int64_t wait = 250;
            if (untilMs >= 0) wait = std::min(wait, untilMs - now);
            if (cursorApplies_) wait = std::min(wait, msToNextBlink());
            wait = std::max<int64_t>(wait, 1);
            if (sdl_)
                pumpEvents(int(wait));
            else
                SDL_Delay(Uint32(wait));
        }
    }

    bool sdl_ = false;  // SDL is initialised (until close())
    SDL_Window* window_ = nullptr;
    std::string title_;
    SDL_AudioDeviceID audio_ = 0;
    int sampleRate_ = 44100;
    int64_t audioLeadMs_ = 0;
    int64_t playEndMs_ = 0;  // when the sound queued so far ends, on the clock

    const VideoMode* mode_ = nullptr;
    bool taken_ = false;
    uint64_t version_ = 0;
    RgbImage picture_, pictureWithCursor_;
    bool cursorApplies_ = false;
    bool fontReported_ = false;
    PictureSize scaledFor_;
    RgbImage scaledPlain_, scaledCursor_;
    bool needsDraw_ = true;
    bool drawnPhase_ = false;
    int64_t blinkEpochMs_ = 0;

    bool shown_ = false;
    bool hidden_ = false;
    bool userResized_ = false;
    int requestedWidth_ = 0, requestedHeight_ = 0;
    int fixedScale_ = 0;

    std::deque<std::string> keys_;
};

}  // namespace

}  // namespace koru

// The plugin's entry (platform/window_plugin.h); the only symbol it exports.
extern "C" __attribute__((visibility("default"))) koru::Backend* koru_make_window_backend() {
    return new koru::WindowBackend();
}
