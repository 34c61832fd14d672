// The pictures of the README (doc/pictures/) are what scripts/docs_pictures.sh
// draws from the examples today: the script is run into a temporary folder
// and each picture compared with the committed one, with the tolerance of
// the plot goldens (tests/data/golden/README.md: antialiased text may move
// by a pixel between font renderer versions). When the pictures change on
// purpose, run scripts/docs_pictures.sh and commit doc/pictures/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/golden_image.h"
#include "support/program_run.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

TEST(DocsPictures, MatchTheExamples) {
    const fs::path root = fs::path(KORU_EXAMPLES).parent_path();
    const fs::path dir = fs::temp_directory_path() / ("koru_docs_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string command = "KORU_ANALYZE='" + std::string(KORU_BIN_DIR) + "/koru-analyze' KORU_DESIGN='" +
                                std::string(KORU_BIN_DIR) + "/koru-design' '" +
                                (root / "scripts/docs_pictures.sh").string() + "' '" + dir.string() +
                                "' && echo done";
    ASSERT_EQ(commandOutput(command), "done\n");
    for (const char* name : {"butterworth4_bode.png", "butterworth4_sensitivity.png", "butterworth4_tolerance.png",
                             "butterworth4_step.png", "rc_ladder_rlocus.png", "loop_nyquist.png",
                             "mfb_bandpass_roots.png", "design_lowpass.png"}) {
        const RgbImage made = readPngFile((dir / name).string());
        const RgbImage committed = readPngFile((root / "doc" / "pictures" / name).string());
        ASSERT_GT(made.width, 0) << name;
        ASSERT_EQ(made.width, committed.width) << name;
        ASSERT_EQ(made.height, committed.height) << name;
        EXPECT_LE(differingPixels(made, committed), 20) << name << " differs from doc/pictures/" << name
                                  << ": run scripts/docs_pictures.sh and look at the pictures";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace koru::test
