#include "stability/margins.h"

#include <algorithm>
#include <cmath>

#include "common/number_format.h"

namespace koru {

namespace {

constexpr float intervalTolerance = 3e-07f;
constexpr float repeatedPhase = 1e-04f;
constexpr float sineAtEnd = 1e-08f;
constexpr float sineAtMidpoint = 1e-04f;
constexpr float repeatedMagnitude = 1e-08f;

// Number of grid points the search can use: the grid and the table agree.
int usablePoints(const std::vector<float>& grid, const ResponseTable& table) {
    return std::min(static_cast<int>(grid.size()), table.pointCount());
}

// Frequency of grid point i (1-based); grid point 0 is w = 0.
float gridValue(const std::vector<float>& grid, int i) {
    return i <= 0 ? 0.0f : grid[static_cast<size_t>(i - 1)];
}

// An end-row phase on the real axis: a whole multiple of 180 degrees.
bool onRealAxis(float phase) {
    return std::fmod(phase, 180.0f) == 0.0f;
}

int nextIndex(int index) {
    return index + 1 < MarginList::capacity ? index + 1 : MarginList::capacity;
}

// Appends to a list with the unit-crossing duplicate test (the phase).
class UnitRecorder {
public:
    explicit UnitRecorder(MarginList& list) : list_(list) { list_.rows[0].phase = -700.0f; }

    void record(float f, float a, float t) {
        if (std::fabs(list_.rows[static_cast<size_t>(c_ - 1)].phase - t) < repeatedPhase) {
            return;  // the same crossing again
        }
        list_.rows[static_cast<size_t>(c_)] = MarginRow{f, a, t};
        c_ = nextIndex(c_);
    }

    void close() { list_.rows[0].frequency = static_cast<float>(c_ - 1); }

private:
    MarginList& list_;
    int c_ = 1;
};

// Appends to the positive or negative axis list with their duplicate test
// (magnitude and frequency).
class AxisRecorder {
public:
    AxisRecorder(AxisCrossings& out, float repeatedFrequency)
        : out_(out), repeatedFrequency_(repeatedFrequency) {
        out_.positive.rows[0].magnitude = -1.0f;
        out_.negative.rows[0].magnitude = -1.0f;
    }

    void record(float f, float a, float t) {
        const bool negative = cosineOfPhase(t) < 0;
        MarginList& list = negative ? out_.negative : out_.positive;
        int& index = negative ? cN_ : cP_;
        const MarginRow& previous = list.rows[static_cast<size_t>(index - 1)];
        if (std::fabs(previous.magnitude - a) < repeatedMagnitude &&
            std::fabs(previous.frequency - f) < repeatedFrequency_) {
            return;
        }
        list.rows[static_cast<size_t>(index)] = MarginRow{f, a, t};
        index = nextIndex(index);
    }

    void close() {
        out_.positive.rows[0].frequency = static_cast<float>(cP_ - 1);
        out_.negative.rows[0].frequency = static_cast<float>(cN_ - 1);
    }

private:
    AxisCrossings& out_;
    float repeatedFrequency_;
    int cP_ = 1;
    int cN_ = 1;
};

// Bisection of |P| - 1 between two grid values; records the midpoint of the
// final interval, or the end at which |P| - 1 is exactly 0 (a grid point on
// the unit circle is then found by both of its intervals, and the second
// finding is the same crossing again).
void refineUnitCrossing(const NetworkFunction& fn, float lo, float vlo, float hi, float vhi,
                        UnitRecorder& recorder) {
    while (vlo * vhi != 0 && std::fabs(lo - hi) > intervalTolerance) {
        const float mid = (lo + hi) / 2;
        if (mid == lo || mid == hi) {
            break;  // neighbouring singles: the interval cannot shrink
        }
        const float v = evaluateResponse(fn, mid).magnitude - 1.0f;
        if (v * vlo < 0) {
            hi = mid;
            vhi = v;
        } else {
            lo = mid;
            vlo = v;
        }
    }
    float f = (lo + hi) / 2;
    if (vlo == 0) {
        f = lo;
    } else if (vhi == 0) {
        f = hi;
    }
    const Response r = evaluateResponse(fn, f);
    recorder.record(f, r.magnitude, r.phase);
}

// Bisection of sin(phase) between two grid values. A sign change that does
// not shrink to a sine near 0 was a jump of the phase and is dropped.
void refineAxisCrossing(const NetworkFunction& fn, float lo, float slo, float hi, float shi,
                        AxisRecorder& recorder) {
    float sm = 0;
    bool evaluated = false;
    float f = 0;
    for (;;) {
        float mid = (lo + hi) / 2;
        if (std::fabs(lo - hi) > intervalTolerance && mid != lo && mid != hi) {
            const Response r = evaluateResponse(fn, mid);
            sm = sineOfPhase(r.phase);
            evaluated = true;
            if (sm * slo < 0) {
                hi = mid;
                shi = sm;
            } else {
                lo = mid;
                slo = sm;
            }
            if (std::fabs(slo) < sineAtEnd) {
                f = lo;
                break;
            }
            if (std::fabs(shi) < sineAtEnd) {
                f = hi;
                break;
            }
            continue;
        }
        const float finalSine = evaluated ? std::fabs(sm) : std::min(std::fabs(slo), std::fabs(shi));
        if (finalSine >= sineAtMidpoint) {
            return;
        }
        f = mid;
        break;
    }
    const Response r = evaluateResponse(fn, f);
    recorder.record(f, r.magnitude, r.phase);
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
    const int n = usablePoints(grid, table);
    if (table.rows.size() < 5) {
        recorder.close();
        return list;
    }
    const Response& start = table.row(1);
    if (start.magnitude == 1.0f) {
        recorder.record(zeroFrequencyMark, 1.0f, start.phase);
    }
    const int last = table.lastRow();
    if (table.row(last).magnitude == 1.0f) {
        recorder.record(infinityMark, table.row(last - 1).magnitude, table.row(last - 1).phase);
    }
    if (n >= 1) {
        float prev = table.row(3).magnitude - 1.0f;
        for (int r = 4; r <= n + 2; ++r) {
            if (table.row(r).mark == ResponseMark::undefined) {
                continue;  // no value at this grid point: nothing to compare
            }
            const float cur = table.row(r).magnitude - 1.0f;
            if (cur * prev <= 0) {
                refineUnitCrossing(fn, gridValue(grid, r - 3), prev, gridValue(grid, r - 2), cur,
                                   recorder);
            }
            prev = cur;
        }
    }
    recorder.close();
    return list;
}

AxisCrossings findAxisCrossings(const NetworkFunction& fn, const std::vector<float>& grid,
                                const ResponseTable& table, const SweepBounds& sweep) {
    AxisCrossings out;
    const int n = usablePoints(grid, table);
    const float repeatedFrequency =
        (sweep.upperFrequency - sweep.lowerFrequency) / static_cast<float>(4 * std::max(n, 1));
    AxisRecorder recorder(out, repeatedFrequency);
    if (table.rows.size() < 5) {
        recorder.close();
        return out;
    }
    const float leavePhase = table.row(2).phase;
    const bool leavesAlongAxis = onRealAxis(leavePhase);
    float sprev = sineOfPhase(leavePhase);
    for (int r = 3; r <= n + 2; ++r) {
        if (table.row(r).mark == ResponseMark::undefined) {
            continue;  // no value at this grid point: nothing to compare
        }
        const float s = sineOfPhase(table.row(r).phase);
        if (s * sprev <= 0 && !(r == 3 && leavesAlongAxis)) {
            refineAxisCrossing(fn, gridValue(grid, r - 3), sprev, gridValue(grid, r - 2), s,
                               recorder);
        }
        sprev = s;
    }
    // The end points lie on the real axis whatever their phase, 0 or 180.
    const Response& start = table.row(1);
    if (onRealAxis(start.phase)) {
        recorder.record(zeroFrequencyMark, start.magnitude, start.phase);
    }
    const Response& end = table.row(table.lastRow());
    if (onRealAxis(end.phase)) {
        recorder.record(infinityMark, end.magnitude, end.phase);
    }
    recorder.close();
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
