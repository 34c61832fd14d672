// The first-run data folder: made whole from the examples or not at all,
// and the reason said when it cannot be made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/first_run.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    Scratch() {
        char pattern[] = "/tmp/koru-first-run-XXXXXX";
        dir = ::mkdtemp(pattern);
        fs::create_directories(dir / "examples" / "sub");
        std::ofstream(dir / "examples" / "DATAFILE.DAT") << "data";
        std::ofstream(dir / "examples" / "sub" / "MATRIX.DAT") << "matrix";
        fs::permissions(dir / "examples" / "DATAFILE.DAT", fs::perms::owner_read, fs::perm_options::replace);
    }
    ~Scratch() {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // The names in the scratch folder other than the examples.
    std::vector<std::string> others() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "examples") names.push_back(e.path().filename().string());
        return names;
    }
    fs::path dir;
};

TEST(DataFolder, IsMadeWholeAndWritable) {
    Scratch s;
    EXPECT_EQ(makeDataFolder(s.dir / "examples", s.dir / "koru"), "");
    EXPECT_TRUE(fs::exists(s.dir / "koru" / "sub" / "MATRIX.DAT"));
    EXPECT_TRUE((fs::status(s.dir / "koru" / "DATAFILE.DAT").permissions() & fs::perms::owner_write) != fs::perms::none);
    EXPECT_EQ(s.others(), std::vector<std::string>{"koru"});
}

TEST(DataFolder, AFailureSaysWhyAndLeavesNothingHalfMade) {
    Scratch s;
    std::ofstream(s.dir / "afile") << "x";
    fs::create_symlink(s.dir / "gone", s.dir / "dangling");
    EXPECT_EQ(makeDataFolder(s.dir / "examples", s.dir / "afile"), "a file of that name is in the way");
    EXPECT_NE(makeDataFolder(s.dir / "examples", s.dir / "dangling").find("a link to a missing folder"),
              std::string::npos);
    // A copy that fails half way (a file of the examples cannot be read).
    std::ofstream(s.dir / "examples" / "sub" / "LOCKED.DAT") << "locked";
    fs::permissions(s.dir / "examples" / "sub" / "LOCKED.DAT", fs::perms::none, fs::perm_options::replace);
    if (::geteuid() != 0) {
        EXPECT_NE(makeDataFolder(s.dir / "examples", s.dir / "koru"), "");
        EXPECT_FALSE(fs::exists(s.dir / "koru"));
    }
    // The examples missing: the copy fails and no folder stays.
    EXPECT_NE(makeDataFolder(s.dir / "no-examples", s.dir / "koru2"), "");
    EXPECT_FALSE(fs::exists(s.dir / "koru2"));
    std::vector<std::string> left = s.others();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"afile", "dangling"}));
}

}  // namespace
}  // namespace koru
