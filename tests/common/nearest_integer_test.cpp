#include "common/nearest_integer.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/printer_output.h"

namespace koru {
namespace {

TEST(NearestInteger, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        int expected;
    };
    const Case cases[] = {
        {332.5, 332}, {333.5, 334}, {0.5, 0}, {1.5, 2}, {-2.5, -2}, {-3.5, -4},
        {332.4999, 332}, {332.5001, 333}, {-0.4, 0}, {7.0, 7},
        // 190 base rows at the EGA factor 1.75 and 4 base columns at the
        // Hercules factor 1.125 fall exactly on halves.
        {190 * 1.75, 332}, {4 * 1.125, 4}, {12 * 1.125, 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearestInteger(c.value), c.expected) << c.value;
        EXPECT_EQ(roundToInt16(c.value), c.expected) << c.value;
    }
}

TEST(NearestInteger, NotANumberAndOutOfRange) {
    EXPECT_EQ(nearestInteger(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(nearestInteger(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(nearestInteger(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(roundToInt16(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(roundToInt16(40000.0), 32767);
    EXPECT_EQ(roundToInt16(-40000.0), -32768);
}

// The dump rectangle of loopcheck's plot scales its corners with the same
// rounding as tolscan's graph: base row 190 is pixel row 332 on the EGA
// screen in both programs.
TEST(NearestInteger, LoopcheckDumpRectangleOnHalves) {
    const GraphDump ega = loopcheckGraphDump(0, 16, 396, 190, DisplaySettings{10, 1, 1.75f, ""});
    EXPECT_EQ(ega.y0_px, 28);
    EXPECT_EQ(ega.y1_px, 332);
    const GraphDump herc = loopcheckGraphDump(4, 0, 396, 190, DisplaySettings{3, 1.125f, 1.74f, ""});
    EXPECT_EQ(herc.x0_px, 4);
    EXPECT_EQ(herc.x1_px, 446);  // 445.5
    EXPECT_EQ(herc.marginWidth, 7);  // 8 / 1.125 = 7.1
}

}  // namespace
}  // namespace koru
