// Scripted runs of the loopcheck program on the example data: the form, the
// list on the screen with its save, the printed list and the write-back of
// the sweep settings on exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_pc.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

struct LoopcheckRun {
    LoopcheckRun() {
        for (const char* name : {"DATAFILE.DAT", "CARD____.DAT"})
            fs::copy_file(fs::path(KORU_EXAMPLES) / name, folder.path() / name);
    }
    int run(const std::string& keys) {
        std::ofstream(folder.path() / "keys.txt") << keys;
        std::string command = "cd '" + folder.path().string() + "' && '" + KORU_BIN_DIR +
                              "/loopcheck' --keys-file keys.txt --screen-text screen.txt "
                              "--printer printer.prn --sound-log sound.log > out.txt 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Block entry k of the written DATAFILE.DAT (the examples have 5 element
    // lines, so entry k is on line 7 + k).
    std::string entry(int k) { return lines(folder.read("DATAFILE.DAT"))[size_t(6 + k)]; }
    test::TempFolder folder;
};

TEST(LoopcheckRun, ExitStoresTheChangedParameters) {
    LoopcheckRun r;
    ASSERT_EQ(r.run("Down Down Down Enter "  // Change Parameters
                    "Enter \"lin\" Enter \"0.5\" Enter \"20\" Enter \"40\" Enter \"5\" Enter \"6\" Enter Esc "
                    "Esc"),  // Exit
              0)
        << r.folder.read("out.txt");
    EXPECT_EQ(r.entry(24), "1");
    EXPECT_EQ(r.entry(25), ".5");
    EXPECT_EQ(r.entry(26), "20");
    EXPECT_EQ(r.entry(27), "40");
    EXPECT_EQ(r.entry(32), "5");
    EXPECT_EQ(r.entry(33), "6");
    EXPECT_EQ(r.entry(11), "1");
    EXPECT_EQ(r.entry(28), "0");  // tolscan's entries untouched
}

TEST(LoopcheckRun, ListSaveAndPrintout) {
    LoopcheckRun r;
    ASSERT_EQ(r.run("Down Down Down Enter Enter Enter \"0.1\" Enter \"100\" Enter \"10\" Enter Enter Enter Esc "
                    "Up Up Enter snap \"S\" Enter "  // Display List of Values, save
                    "Down Enter Space "              // Print List of Values
                    "Esc"),
              0)
        << r.folder.read("out.txt");
    const std::string screens = r.folder.read("screen.txt");
    EXPECT_NE(screens.find(" 10 .     1.00000E+02"), std::string::npos);
    EXPECT_NE(screens.find(" [S]: Save List of Values in File"), std::string::npos);

    std::vector<std::string> grf = lines(r.folder.read("BUTTER3.GRF"));
    ASSERT_EQ(grf.size(), 10u);
    EXPECT_EQ(grf[0].substr(0, 4), "100,");  // 0.1 times the normalizing 1000 Hz

    const std::string printed = r.folder.read("printer.prn");
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(printed.substr(0, 4), std::string({27, 65, 13, 10}));
    EXPECT_NE(printed.find("*** STABILITY ***"), std::string::npos);
    EXPECT_EQ(lines(printed).size(), 1u + 5u + 10u + 1u);
}

}  // namespace
}  // namespace koru
