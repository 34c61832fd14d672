#include "platform/video_mode.h"

namespace koru {

namespace {

// Pixel aspect on a 4:3 monitor: (4 / width) / (3 / height).
constexpr double aspect43(int width_px, int height_px) {
    return (4.0 / width_px) / (3.0 / height_px);
}

// Every graphics mode is modelled with two colours: 0 is the background and
// any other colour number lights the pixel (colour 1, the default colour).
// Mode 10's four monochrome attributes are folded onto these two, which is
// what the suite draws with (colours 0 and 1 only).
// The card scales are the screen size over the 640 x 200 reference grid; in
// the 30-row mode the two dumps change their density (tolscan's whole screen
// from 1 to 6, loopcheck's region from 6 to 5).
//                 no   w    h   col rows cw  ch dflt graph aspect              maxC gw  rowF  cardX   cardY  dumps
const VideoMode kText{0, 640, 400, 80, 25, 8, 16, 7, false, 1.0, 15, 8, 1.0f, 1.0f, 1.0f, 1, 6};
const VideoMode kModes[] = {
    kText,
    {2, 640, 200, 80, 25, 8, 8, 1, true, aspect43(640, 200), 1, 8, 1.0f, 1.0f, 1.0f, 1, 6},
    {3, 720, 348, 80, 25, 9, 14, 1, true, aspect43(720, 348), 1, 8, 1.0f, 1.125f, 1.74f, 1, 6},
    {10, 640, 350, 80, 25, 8, 14, 1, true, aspect43(640, 350), 1, 8, 1.0f, 1.0f, 1.75f, 1, 6},
    {11, 640, 480, 80, 30, 8, 16, 1, true, 1.0, 1, 8, 1.2f, 1.0f, 2.4f, 6, 5},
};

}  // namespace

const VideoMode& videoMode(int number) {
    for (const VideoMode& m : kModes)
        if (m.number == number) return m;
    return kText;
}

const VideoMode* findGraphicsMode(double number) {
    for (const VideoMode& m : kModes)
        if (m.graphics && m.number == number) return &m;
    return nullptr;
}

}  // namespace koru
