/*
 * Runs the sweep form of two programs from one code path, with the texts and frame sizes of each
 * variant taken from a table. An outer loop waits for Enter, which starts an editing pass over the
 * fields, or Esc, which leaves. A pass edits local copies and stores them in the SweepSettings
 * once they are accepted. The frequency grid is rebuilt only on leaving, so several passes cost
 * one rebuild. Whether it is rebuilt depends on flags the caller keeps and, for loopcheck, on what
 * the passes of this visit changed.
 */
#include "common/sweep_form.h"

#include <cmath>
#include <string>

#include "common/nearest_integer.h"
#include "common/number_format.h"
#include "common/screen_kit.h"

namespace koru {

namespace {

constexpr int kPromptColumn = 10;
// The field prompts are 40 characters long: begun at column 10 they end at column 49, right before
// the value. A new prompt must keep that length.
constexpr int kValueColumn = 50;

// The texts of one variant.
struct FormTexts {
    const char* title;
    const char* frequencyLine;
    const char* scale;
    const char* lower;
    const char* upper;
    const char* points;
    // The y-axis choice in tolscan, the x-axis factor in loopcheck.
    const char* row12;
    // Null in tolscan's table, so it may be drawn only on the loopcheck branch.
    const char* row14;  // loopcheck only
    int frameBottom, frameRight;
    int padWidth;  // how far editNumberField blanks after a value
    const char* filePart;
};

const FormTexts& textsOf(SweepVariant variant) {
    // The frame ends on row 13 here because the box for the manual limits begins on row 14.
    // Loopcheck's frame runs to row 16 to take in a second factor on row 14.
    static const FormTexts tolscan{
        " ***  RESPONSE  PARAMETERS  SELECTIONS   ***   ",
        "Normalazing Frequency :",
        "Frequency scale:(LOG)arithmic,(LIN)ear: ",
        "Enter lower frequency     (  > 0 )    : ",
        "Enter higher frequency    (  > 0 )    : ",
        "Enter number of points   (max=200)    : ",
        "[M]anual or [A]utomatic y-axis Scale  : ",
        nullptr,
        13, 65, 14, "File:"};
    static const FormTexts loopcheck{
        "        ***   PARAMETERS  SELECTION   ***",
        " Normalizing frequency : ",
        "Frequency scale: LOGarithmic, LINnear : ",
        "Enter lower frequency                 : ",
        "Enter higher frequency                : ",
        "Enter number of points  (max=1200)    : ",
        "Enter scaling factor for x-axis (<180): ",
        "Enter scaling factor for y-axis (<180): ",
        16, 67, 15, "File: "};
    return variant == SweepVariant::Tolscan ? tolscan : loopcheck;
}

// Any value other than 0 reads as LIN; the editing pass stores 1 for it.
std::string scaleText(int16_t linearScale) { return linearScale != 0 ? "LIN" : "LOG"; }

void field(Display& d, int row, const char* prompt, const std::string& value) {
    writeAt(d, row, kPromptColumn, prompt);
    writeAt(d, row, kValueColumn, value);
}

void drawForm(Display& d, SweepVariant variant, const SweepSettings& s, std::string_view frequencyLabel) {
    const FormTexts& t = textsOf(variant);
    d.resetTextWindow();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    d.setColor(kHighlightFg, kHighlightBg);
    writeAt(d, 1, 1, t.title);
    if (variant == SweepVariant::Loopcheck) {
        padTo(d, 60);
        d.setColor(kNormalFg, kNormalBg);
        d.print(" ");
    }
    d.setColor(kNormalFg, kNormalBg);
    writeAt(d, 2, kPromptColumn, std::string(t.frequencyLine) + std::string(frequencyLabel));
    drawFrame(d, 3, 8, t.frameBottom, t.frameRight);
    field(d, 4, t.scale, scaleText(s.linearScale));
    field(d, 6, t.lower, formatSingle(s.lowerFrequency));
    field(d, 8, t.upper, formatSingle(s.upperFrequency));
    // Every 16-bit integer is exact in a single, so the cast loses nothing.
    field(d, 10, t.points, formatSingle(static_cast<float>(s.pointCount)));
    if (variant == SweepVariant::Tolscan) {
        field(d, 12, t.row12, "A");
    } else {
        field(d, 12, t.row12, formatSingle(static_cast<float>(s.xAxisScale)));
        field(d, 14, t.row14, formatSingle(static_cast<float>(s.yAxisScale)));
    }
}

// Drawn again before each wait, since an editing pass writes its own prompt over row 25.
void drawWaitingLegend(Display& d, SweepVariant variant, const NetworkFunction& model) {
    writeLegendRow(d, " [Enter]:Change        [Esc]:Exit.", textsOf(variant).filePart + model.sourceFile);
    d.setColor(kNormalFg, kNormalBg);
}

void clearRows(Display& d, int top, int bottom) {
    d.setColor(kNormalFg, kNormalBg);
    for (int r = top; r <= bottom; ++r) writeAt(d, r, 1, std::string(80, ' '));
}

// Edits a 16-bit count or factor as a single until `accept` takes the value
// rounded to the nearest integer.
template <class Accept>
int16_t editWholeNumber(Pc& pc, int row, int16_t current, int& changed, int padWidth, Accept accept) {
    // Editing works on a copy, so the caller's setting keeps its old value until an accepted one
    // is returned.
    float value = static_cast<float>(current);
    for (;;) {
        editNumberField(pc, row, kValueColumn, value, changed, padWidth);
        // `accept` sees the value before it is rounded; a limit on the whole number has to do its
        // own rounding, as the point count does.
        if (accept(value)) return roundToInt16(value);
        pc.beep();
    }
}

struct PassResult {
    bool gridChanged = false;  // scale, a frequency or the point count was retyped
};

// Asks for the fields from top to bottom. `changed` gathers the edits that make the grid outdated
// (scale, frequencies, point count), while the axis fields use counters of their own that are not
// evaluated.
PassResult editingPass(Pc& pc, SweepVariant variant, SweepSettings& s, int* sweepOutdated,
                       NetworkFunction& model) {
    Display& d = pc.display();
    const FormTexts& t = textsOf(variant);
    const SweepLimits limits = sweepLimits(variant);

    d.setColor(kHighlightFg, kHighlightBg);
    d.setCursorShape(0, 12);
    d.showCursor(true);
    writeAt(d, 25, 1, " Change Value or Press [Enter] to Skip ");
    d.setColor(kNormalFg, kNormalBg);
    int changed = 0;

    // Scale: only LIN and LOG pass.
    std::string scale = scaleText(s.linearScale);
    for (;;) {
        editTextField(pc, 4, kValueColumn, scale, changed);
        if (scale == "LIN" || scale == "LOG") break;
        pc.beep();
    }

    // Frequencies: every refusal goes back to the lower frequency.
    float lower = s.lowerFrequency;
    float upper = s.upperFrequency;
    for (;;) {
        editNumberField(pc, 6, kValueColumn, lower, changed, t.padWidth);
        // Written as a negation so that a NaN, for which each comparison is false, is refused as
        // well.
        if (!(lower > 0)) {
            pc.beep();
            continue;
        }
        editNumberField(pc, 8, kValueColumn, upper, changed, t.padWidth);
        // The order is tested first, so decadeBounds gets only a positive, rising pair. A span
        // that is too wide can be cured at either end, which is why both frequencies are asked
        // again.
        if (!(upper > lower) || decadeBounds(lower, upper).span() > limits.maxDecadeSpan) {
            pc.beep();
            continue;
        }
        break;
    }

    // The limits apply to the rounded count: 1.6 becomes 2 and passes, 1.4 becomes 1 and is
    // refused.
    const int16_t points = editWholeNumber(pc, 10, s.pointCount, changed, t.padWidth, [&](float v) {
        const double n = std::nearbyint(static_cast<double>(v));
        return n >= 2 && n <= limits.maxPoints;
    });

    // Stored together after the last check, so the settings never pair a new lower frequency with
    // an old upper one.
    s.linearScale = scale == "LIN" ? 1 : 0;
    s.lowerFrequency = lower;
    s.upperFrequency = upper;
    s.pointCount = points;

    PassResult result;
    if (variant == SweepVariant::Tolscan) {
        // The y-axis choice does not count as a change of the sweep.
        std::string yAxis = s.manualYScale != 0 ? "M" : "A";
        int yChanged = 0;
        for (;;) {
            editTextField(pc, 12, kValueColumn, yAxis, yChanged);
            if (yAxis == "A") {
                s.manualYScale = 0;
                // Removes the limits box that an earlier choice of M may have left below the
                // frame.
                clearRows(d, 14, 22);
                break;
            }
            if (yAxis == "M") {
                s.manualYScale = 1;
                runResponseLimits(pc, s);
                break;
            }
            pc.beep();
        }
        // The flag is only ever set here. A pass without changes leaves an earlier 1 standing, so
        // a rebuild that is still due is not lost.
        if (changed == 1) {
            if (sweepOutdated) *sweepOutdated = 1;
            model.params[BlockEntry::ProgramFlag] = 1;
        }
        result.gridChanged = changed == 1;
    } else {
        // The axis factors edited next do not alter the grid points, so they are kept out of this
        // result.
        result.gridChanged = changed == 1;
        int factorChanged = 0;
        auto factorAccepted = [&](float v) { return !(v > static_cast<float>(limits.maxAxisScale)); };
        s.xAxisScale = editWholeNumber(pc, 12, s.xAxisScale, factorChanged, t.padWidth, factorAccepted);
        s.yAxisScale = editWholeNumber(pc, 14, s.yAxisScale, factorChanged, t.padWidth, factorAccepted);
    }

    d.showCursor(false);
    return result;
}

}  // namespace

bool runSweepForm(Pc& pc, SweepVariant variant, FrequencySweep& sweep, int& parametersPending,
                  int* sweepOutdated, NetworkFunction& model, std::string_view frequencyLabel) {
    Display& d = pc.display();
    SweepSettings& s = sweep.settings;
    // Must come before the drawing, which shows the settings as they stand.
    applySweepDefaults(variant, s);
    drawForm(d, variant, s, frequencyLabel);

    bool gridChanged = false;
    for (;;) {
        drawWaitingLegend(d, variant, model);
        d.showCursor(false);
        std::string key = pc.waitKey();
        if (key == keys::kEnter) {
            // Only ever set to true: a later pass without changes must not cancel the rebuild an
            // earlier one made necessary.
            if (editingPass(pc, variant, s, sweepOutdated, model).gridChanged) gridChanged = true;
        } else if (key == keys::kEsc) {
            break;
        }
    }

    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    // Tolscan's flag belongs to the caller and may be 1 already on entry, so leaving without a
    // single edit can still rebuild. It is not reset here; only parametersPending is.
    bool rebuild = parametersPending == 1;
    if (variant == SweepVariant::Tolscan) rebuild = rebuild || (sweepOutdated && *sweepOutdated == 1);
    else rebuild = rebuild || gridChanged;
    if (rebuild) {
        sweep.frequencies = buildFrequencyGrid(variant, s);
        // The ratio depends on the same three settings as the grid and has to be renewed with it.
        if (variant == SweepVariant::Loopcheck)
            sweep.frequencyRatio = frequencyRatio(s.lowerFrequency, s.upperFrequency, s.pointCount);
    }
    parametersPending = 0;
    return rebuild;
}

void runResponseLimits(Pc& pc, SweepSettings& s) {
    Display& d = pc.display();
    d.setColor(kNormalFg, kNormalBg);
    drawFrame(d, 14, 8, 18, 65);
    // Two zeros would fail the test below. With -1 and 1 offered instead, the user can accept both
    // fields unchanged.
    if (s.lowerResponse == 0 && s.upperResponse == 0) {
        s.lowerResponse = -1;
        s.upperResponse = 1;
    }
    field(d, 15, "Enter lower response                  : ", formatSingle(s.lowerResponse));
    field(d, 17, "Enter upper response                  : ", formatSingle(s.upperResponse));
    float lower = s.lowerResponse;
    float upper = s.upperResponse;
    // Required by the editor but not passed on: new limits do not mark the sweep as outdated.
    int changed = 0;
    for (;;) {
        editNumberField(pc, 15, kValueColumn, lower, changed, 14);
        editNumberField(pc, 17, kValueColumn, upper, changed, 14);
        // Equal limits are refused too. The loop then starts again at the lower limit with the
        // values just typed, and the settings receive the pair only after it passes.
        if (upper > lower) break;
        pc.beep();
    }
    s.lowerResponse = lower;
    s.upperResponse = upper;
}

}  // namespace koru
