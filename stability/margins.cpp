#include "stability/margins.h"

#include <algorithm>
#include <cmath>

#include "analysis/loop_crossings.h"
#include "common/number_format.h"

namespace koru {

namespace {

constexpr float repeatedPhase = 1e-04f;
constexpr float repeatedMagnitude = 1e-08f;

// Number of grid points the search can use: the grid and the table agree.
int usablePoints(const std::vector<float>& grid, const ResponseTable& table) {
    return std::min(static_cast<int>(grid.size()), table.pointCount());
}

// An end-row phase on the real axis: a whole multiple of 180 degrees.
bool onRealAxis(float phase) {
    return std::fmod(phase, 180.0f) == 0.0f;
}

// Keeps a result while the list has room.
void append(MarginList& list, const MarginRow& row) {
    if (list.count() < MarginList::capacity) list.rows.push_back(row);
}

// Appends to a list with the unit-crossing duplicate test: the phase of the
// last result kept (before the first, -700, which no phase is near).
class UnitRecorder {
public:
    explicit UnitRecorder(MarginList& list) : list_(list) {}

    void record(float f, float a, float t) {
        const float previous = list_.empty() ? -700.0f : list_.rows.back().phase;
        if (std::fabs(previous - t) < repeatedPhase) {
            return;  // the same crossing again
        }
        append(list_, MarginRow{f, a, t});
    }

private:
    MarginList& list_;
};

// Appends to the positive or negative axis list with their duplicate test
// (magnitude and frequency).
class AxisRecorder {
public:
    AxisRecorder(AxisCrossings& out, float repeatedFrequency)
        : out_(out), repeatedFrequency_(repeatedFrequency) {}

    // The duplicate test is against the last result kept on that side
    // (before the first: magnitude -1 and frequency 0, which no crossing is
    // near in magnitude).
    void record(float f, float a, float t) {
        const bool negative = cosineOfPhase(t) < 0;
        MarginList& list = negative ? out_.negative : out_.positive;
        const MarginRow previous = list.empty() ? MarginRow{0.0f, -1.0f, 0.0f} : list.rows.back();
        if (std::fabs(previous.magnitude - a) < repeatedMagnitude &&
            std::fabs(previous.frequency - f) < repeatedFrequency_) {
            return;
        }
        append(list, MarginRow{f, a, t});
    }

private:
    AxisCrossings& out_;
    float repeatedFrequency_;
};

// The range a search covers: the unit circle is searched from the first
// grid frequency, the real axis from w = 0 (its first interval runs from
// the direction at w -> 0 to the first grid point); both end at the last
// grid frequency.
struct SearchedRange {
    float lower = 0;
    float upper = -1;
    bool contains(double w) const {
        const float f = static_cast<float>(w);
        return f >= lower && f <= upper;
    }
};

enum class SearchStart { firstGridPoint, zeroFrequency };

SearchedRange searchedRange(const std::vector<float>& grid, int points, SearchStart start) {
    if (points < 1) return SearchedRange{};
    const float lower = start == SearchStart::zeroFrequency ? 0.0f : grid[0];
    return SearchedRange{lower, grid[static_cast<size_t>(points - 1)]};
}

// A magnitude as a single, infinityMark where it is beyond single precision.
float singleMagnitude(double value) {
    const double a = std::fabs(value);
    return a < static_cast<double>(infinityMark) ? static_cast<float>(a) : infinityMark;
}

}  // namespace

float sineOfPhase(float phase) {
    return static_cast<float>(std::sin(static_cast<double>(phase) / degreesPerRadian));
}

float cosineOfPhase(float phase) {
    return static_cast<float>(std::cos(static_cast<double>(phase) / degreesPerRadian));
}

MarginList findUnitCrossings(const NetworkFunction& fn, const std::vector<float>& grid,
                             const ResponseTable& table) {
    MarginList list;
    UnitRecorder recorder(list);
    const Response& start = table.atZero;
    if (start.magnitude == 1.0f) {
        recorder.record(zeroFrequencyMark, 1.0f, start.phase);
    }
    if (table.atInfinity.magnitude == 1.0f) {
        recorder.record(infinityMark, table.approachingInfinity.magnitude, table.approachingInfinity.phase);
    }
    const SearchedRange range = searchedRange(grid, usablePoints(grid, table), SearchStart::firstGridPoint);
    for (const UnitCircleCrossing& u : findLoopCrossings(fn.numerator, fn.denominator).unitCircle) {
        if (!range.contains(u.w)) {
            ++list.outside;
            continue;
        }
        // The shown magnitude and phase are those of the program's own
        // evaluation at the crossing.
        const float f = static_cast<float>(u.w);
        const Response r = evaluateResponse(fn, f);
        recorder.record(f, r.magnitude, r.phase);
    }
    return list;
}

AxisCrossings findAxisCrossings(const NetworkFunction& fn, const std::vector<float>& grid,
                                const ResponseTable& table, const SweepBounds& sweep) {
    AxisCrossings out;
    const int n = usablePoints(grid, table);
    const float repeatedFrequency =
        (sweep.upperFrequency - sweep.lowerFrequency) / static_cast<float>(4 * std::max(n, 1));
    AxisRecorder recorder(out, repeatedFrequency);
    const SearchedRange range = searchedRange(grid, n, SearchStart::zeroFrequency);
    for (const RealAxisCrossing& c : findLoopCrossings(fn.numerator, fn.denominator).realAxis) {
        if (!range.contains(c.w)) {
            ++out.outside;
            continue;
        }
        // On the axis: phase 0 on the positive side, 180 on the negative;
        // through the origin magnitude 0, an arc at a pole infinityMark.
        const float f = static_cast<float>(c.w);
        const float phase = c.value < 0 ? 180.0f : 0.0f;
        switch (c.kind) {
            case AxisPass::finite: recorder.record(f, singleMagnitude(c.value), phase); break;
            case AxisPass::origin: recorder.record(f, 0.0f, 0.0f); break;
            case AxisPass::infinite: recorder.record(f, infinityMark, phase); break;
        }
    }
    // The end points lie on the real axis whatever their phase, 0 or 180.
    const Response& start = table.atZero;
    if (onRealAxis(start.phase)) {
        recorder.record(zeroFrequencyMark, start.magnitude, start.phase);
    }
    const Response& end = table.atInfinity;
    if (onRealAxis(end.phase)) {
        recorder.record(infinityMark, end.magnitude, end.phase);
    }
    return out;
}

Margins findMargins(const NetworkFunction& fn, const std::vector<float>& grid,
                    const ResponseTable& table, const SweepBounds& sweep) {
    Margins m;
    m.unitCrossings = findUnitCrossings(fn, grid, table);
    m.axis = findAxisCrossings(fn, grid, table, sweep);
    return m;
}

std::string marginFrequencyText(float frequency) {
    const std::string arrow = "\x10";
    if (frequency == 0) {
        return arrow + "   0     ";
    }
    if (frequency > 0 && frequency <= zeroFrequencyMark) {
        return arrow + "  +0     ";
    }
    if (frequency >= infinityMark) {
        return arrow + "  +oo    ";
    }
    if (frequency < -infinityMark) {
        return arrow + "  -oo    ";
    }
    return formatPictureSingle(arrow + "##.##^^^^", frequency);
}

std::string marginMagnitudeText(float magnitude) {
    if (magnitude >= infinityMark || std::isnan(magnitude)) {
        return "    +oo    ";
    }
    if (magnitude >= zeroFrequencyMark && magnitude != 0) {
        return formatPictureSingle("  ##.##^^^^", static_cast<float>(decibels(magnitude)));
    }
    return "    -oo    ";
}

std::string marginPhaseText(float phase) {
    return formatPictureSingle(" +###.##", shownPhase(phase));
}

}  // namespace koru
