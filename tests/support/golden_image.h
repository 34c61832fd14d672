// Golden pictures: a rendered picture is compared with a PNG kept in
// tests/data/golden. A missing golden is written as a candidate and the
// test fails; a mismatch writes NAME-ACTUAL.png beside the golden. With
// KORU_UPDATE_GOLDEN=1 in the environment a mismatching golden is
// replaced instead (see tests/data/golden/README.md).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/png.h"

namespace koru::test {

inline RgbImage readPngFile(const std::string& path) {
    RgbImage img;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return img;
    image.format = PNG_FORMAT_RGB;
    img.width = int(image.width);
    img.height = int(image.height);
    img.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, img.rgb.data(), 0, nullptr)) img = RgbImage{};
    return img;
}

// Pixels that differ by more than this in a channel count as different; the
// edges of antialiased dots may move a little between cairo versions.
inline constexpr int kGoldenChannelTolerance = 96;
// So many differing pixels are still a match: fewer than one printed dot
// at 144 dpi covers.
inline constexpr int kGoldenPixelTolerance = 4;

// The pixels of two pictures of the same size that differ by more than
// kGoldenChannelTolerance in a channel (0 for pictures of different sizes).
inline int differingPixels(const RgbImage& a, const RgbImage& b) {
    int differing = 0;
    if (a.width != b.width || a.height != b.height) return 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c) differs = differs || std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > kGoldenChannelTolerance;
        differing += differs ? 1 : 0;
    }
    return differing;
}

// pixelTolerance: differing pixels still accepted (screens, which have no
// antialiased edges, pass 0).
inline void expectMatchesGolden(const RgbImage& actual, const std::string& name,
                                int pixelTolerance = kGoldenPixelTolerance) {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(KORU_TEST_DATA) / "golden" / (name + ".png");
    const fs::path actualPath = fs::path(golden).replace_filename(golden.stem().string() + "-ACTUAL.png");
    std::string error;
    if (!fs::exists(golden)) {
        fs::create_directories(golden.parent_path());
        ASSERT_TRUE(writePng(actual, golden.string(), &error)) << error;
        FAIL() << "no golden " << golden << ": a candidate was written there; look at it and commit it";
    }
    const RgbImage want = readPngFile(golden.string());
    ASSERT_GT(want.width, 0) << "golden " << golden << " cannot be read";
    const int differing = differingPixels(want, actual);
    const bool sameSize = want.width == actual.width && want.height == actual.height;
    if (sameSize && differing <= pixelTolerance) {
        std::error_code ec;
        fs::remove(actualPath, ec);
        return;
    }
    const char* update = std::getenv("KORU_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(writePng(actual, golden.string(), &error)) << error;
        ADD_FAILURE() << "golden " << golden << " replaced (KORU_UPDATE_GOLDEN=1); review and commit it";
        return;
    }
    ASSERT_TRUE(writePng(actual, actualPath.string(), &error)) << error;
    if (!sameSize)
        FAIL() << name << ": the picture is " << actual.width << " x " << actual.height << ", the golden "
               << want.width << " x " << want.height << "; see " << actualPath;
    FAIL() << name << ": " << differing << " pixels differ from " << golden << "; see " << actualPath;
}

}  // namespace koru::test
