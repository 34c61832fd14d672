#include "plot/figure.h"

namespace koru::plot {

Color seriesColor(int index) {
    // Blue, orange, green, red, purple, brown, pink, olive, cyan, grey
    // (the usual ten of plotting tools), repeating.
    static constexpr Color kColors[] = {
        {0.12, 0.47, 0.71}, {1.00, 0.50, 0.05}, {0.17, 0.63, 0.17}, {0.84, 0.15, 0.16}, {0.58, 0.40, 0.74},
        {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.50, 0.50, 0.00}, {0.09, 0.75, 0.81}, {0.40, 0.40, 0.40},
    };
    const int n = int(sizeof kColors / sizeof kColors[0]);
    return kColors[((index % n) + n) % n];
}

}  // namespace koru::plot
