#include "launcher/title.h"

#include "common/data_items.h"
#include "common/screen_kit.h"
#include "launcher/frame_animation.h"
#include "launcher/launcher_sound.h"

namespace koru {

std::vector<std::string> parseTitlePicture(const std::string& bytes, const std::string& fileLabel,
                                           std::string& note) {
    std::vector<std::string> texts(kTitleTextCount);
    note.clear();
    ItemReader reader(bytes, fileLabel);
    for (int i = 0; i < kTitleTextCount; ++i) {
        try {
            reader.expectLines(kTitleTextCount - i);
            texts[static_cast<size_t>(i)] = reader.readText();
        } catch (const DataFileError& e) {
            note = e.what();
            break;
        }
    }
    return texts;
}

void readTitlePicture(Pc& pc, LauncherState& state) {
    state.pictureNote.clear();
    std::optional<std::string> bytes = pc.files().read("KORU.PCW");
    if (!bytes) {
        state.titlePicture.assign(kTitleTextCount, std::string());
        return;
    }
    state.titlePicture = parseTitlePicture(*bytes, "KORU.PCW", state.pictureNote);
}

namespace {

constexpr int titleColumns = 80;

// Picture text number `n` (1 ... 27), cut to the width of a row and padded
// with blanks, so that a shorter text wipes what stood on the row before.
std::string pictureRow(const LauncherState& state, int n) {
    std::string text;
    if (n >= 1 && n <= static_cast<int>(state.titlePicture.size()))
        text = state.titlePicture[static_cast<size_t>(n - 1)];
    if (text.size() > titleColumns) text.resize(titleColumns);
    text.append(titleColumns - text.size(), ' ');
    return text;
}

// Rows 1 ... f show texts 25 - f ... 24 (text 24 - f + g on row g).
void showPictureRows(Pc& pc, const LauncherState& state, int f) {
    Display& d = pc.display();
    for (int g = 1; g <= f; ++g) writeAt(d, g, 1, pictureRow(state, kTitleShownRows - f + g));
}

// Moves the whole screen up one row: a blank and a line end on row 25.
void scrollScreen(Pc& pc, const LauncherState& state, double ticks) {
    Display& d = pc.display();
    d.locate(25, 1);
    launcherTone(pc, state, 100, ticks);
    d.print(" ");
    d.newLine();
}

double picturePitch(int f) { return 2500.0 - 100.0 * f; }

}  // namespace

void playTitleAnimation(Pc& pc, LauncherState& state) {
    pc.display().showCursor(false);
    // Phase 1: the picture rolls down from the top, row by row.
    for (int f = 1; f <= 24; ++f) {
        showPictureRows(pc, state, f);
        launcherTone(pc, state, picturePitch(f), 0.8);
        checkSoundKey(pc, state);
    }
    // Phases 2 ... 6: it bounces on the bottom of the screen.
    for (int i = 0; i < 3; ++i) scrollScreen(pc, state, 1);
    for (int f = 21; f <= 24; ++f) {
        showPictureRows(pc, state, f);
        launcherTone(pc, state, picturePitch(f), 1);
    }
    for (int i = 0; i < 2; ++i) scrollScreen(pc, state, 1);
    for (int f = 22; f <= 24; ++f) {
        showPictureRows(pc, state, f);
        launcherTone(pc, state, picturePitch(f), 1.5);
    }
    for (int i = 0; i < 3; ++i) {
        scrollScreen(pc, state, 1.5);
        for (int f = 23; f <= 24; ++f) {
            showPictureRows(pc, state, f);
            launcherTone(pc, state, picturePitch(f), 1.5);
        }
    }
    // Phase 7: a falling hum, nothing drawn.
    for (int f = 1; f <= 30; ++f) launcherTone(pc, state, 100.0 - 2.0 * f, 0.5);
}

const std::vector<std::string>& titleScreenTexts() {
    // Rows 4 ... 23 (row 24 is the bottom of the frame). Rows 16 and 17 say
    // what the rest of the suite does, row 22 how to go on (the title stays
    // 5 seconds or until a key is pressed).
    static const std::vector<std::string> texts = {
        std::string(24, ' ') + "KORU  ",                                    // 4
        "                   - Version: 5.0 - ",                              // 5
        "",                                                                  // 6
        "            An Interactive Programm for:",                          // 7
        "            Circuit Analysis",                                      // 8
        "                      and",                                         // 9
        "            Network Functions Processing ",                         // 10
        "",                                                                  // 11
        "",                                                                  // 12
        "",                                                                  // 13
        "",                                                                  // 14
        "",                                                                  // 15
        "     Sensitivity, Stability and Complementary Function Analysis",   // 16
        "                 of Linear Electronic Networks",                    // 17
        "",                                                                  // 18
        "",                                                                  // 19
        "",                                                                  // 20
        "",                                                                  // 21
        "                   Press a key to continue...",                     // 22
        "",                                                                  // 23
    };
    return texts;
}

void writeTitleTexts(Pc& pc, const LauncherState& state) {
    Display& d = pc.display();
    d.setColor(12, 9);
    const std::vector<std::string>& texts = titleScreenTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].empty()) writeAt(d, 4 + static_cast<int>(i), 11, texts[i]);
    if (!state.pictureNote.empty()) {
        writeLegendRow(d, " " + state.pictureNote);
        d.setColor(12, 9);
    }
}

}  // namespace koru
