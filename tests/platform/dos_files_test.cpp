// DOS-style names on the host file system: case, drives, patterns, free
// space and the atomic replacement of a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/dos_files.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// Checks how DosFiles turns DOS-style names into host paths, reads, lists and replaces files, and
// how matchDosPattern decides a match. Each fixture test gets a fresh folder, named after the
// process and the test so that parallel runs do not collide, and works in it as current directory;
// that is why relative names suffice in the tests. SetUp saves the former directory before it
// changes to the new one, and TearDown must go back before it deletes the folder. The pattern
// table needs no files and runs without the fixture.
struct DosDir : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("koru_dos_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "Results" / "Old");
        old = fs::current_path();
        fs::current_path(dir);
        write("DataFile.dat", "old contents\r\n");
        write("Results/lowpass.sns", "1");
        // No dot here: this name must match *.* but not LOWPASS.*, which the listing test relies
        // on.
        write("Results/LOWPASS_AC", "2");
        write("Results/band.ABC", "3");
        write("Results/band.abd", "4");
        write("Results/notes.txt", "5");
    }
    void TearDown() override {
        fs::current_path(old);
        fs::remove_all(dir);
    }
    static void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir, old;
    DosFiles files;
};

TEST_F(DosDir, ExistingNamesAreFoundWhateverTheirCase) {
    EXPECT_EQ(files.resolve("DATAFILE.DAT"), fs::path("DataFile.dat"));
    // Both the folder and the file take the spelling found on disk, and the backslash becomes a
    // path separator.
    EXPECT_EQ(files.resolve("results\\LOWPASS.SNS"), fs::path("Results/lowpass.sns"));
    EXPECT_EQ(files.resolve("RESULTS/old/NEW.DAT"), fs::path("Results/Old/NEW.DAT"));  // new file as given
    EXPECT_EQ(files.resolve("C:DATAFILE.DAT"), fs::path("DataFile.dat"));            // unmapped drive
    EXPECT_EQ(files.resolve("DATAFILE.DAT  "), fs::path("DataFile.dat"));            // trailing blanks
    EXPECT_EQ(*files.read("c:\\datafile.dat"), "old contents\r\n");
    EXPECT_FALSE(files.read("MISSING.DAT").has_value());
    EXPECT_FALSE(files.read("RESULTS").has_value());  // a folder is not a file
}

TEST_F(DosDir, DriveLettersMapToFoldersFromTheSettingsFile) {
    // Two spellings of an entry: A is bare and joined to its sign, d is in lower case with a colon
    // and blanks. The first folder is relative, so results on A: stay relative; the second is
    // absolute.
    write("KORU.DRV", "# drives\nA=Results\nd: = " + (dir / "Results" / "Old").string() + "\n");
    std::string error;
    ASSERT_TRUE(files.loadDriveMap("KORU.DRV", &error)) << error;
    EXPECT_EQ(files.resolve("A:LOWPASS.SNS"), fs::path("Results/lowpass.sns"));
    EXPECT_EQ(files.resolve("a:\\band.abc"), fs::path("Results/band.ABC"));
    EXPECT_EQ(files.resolve("D:X.DAT"), dir / "Results" / "Old" / "X.DAT");
    EXPECT_EQ(files.list("A:*.SNS"), std::vector<std::string>{"lowpass.sns"});

    write("BAD.DRV", "A=Results\nthis is not a drive\n");
    DosFiles other;
    EXPECT_FALSE(other.loadDriveMap("BAD.DRV", &error));
    EXPECT_NE(error.find("BAD.DRV line 2"), std::string::npos) << error;
    EXPECT_EQ(other.resolve("A:X"), fs::path("X"));  // nothing mapped from a bad file
    EXPECT_FALSE(other.loadDriveMap("NONE.DRV", &error));
    // A stray carriage return is named, not sent to the terminal.
    write("CR.DRV", "Cat\r= x\n");
    EXPECT_FALSE(other.loadDriveMap("CR.DRV", &error));
    EXPECT_NE(error.find("found 'Cat\\x0D= x'"), std::string::npos) << error;
}

TEST_F(DosDir, PatternsListMatchingFilesSortedWithoutRegardToCase) {
    // Each ? stands for one character, so band.ABC fits, while band.abd and lowpass.sns fail on
    // their last letter.
    EXPECT_EQ(files.list("RESULTS\\*.??C"), std::vector<std::string>{"band.ABC"});
    EXPECT_EQ(files.list("results/*.SNS"), std::vector<std::string>{"lowpass.sns"});
    EXPECT_EQ(files.list("Results/BAND.*"), (std::vector<std::string>{"band.ABC", "band.abd"}));
    EXPECT_EQ(files.list("Results/*.*").size(), 5u);  // files only, not the folder Old
    EXPECT_EQ(files.list("Results/LOWPASS.*"), std::vector<std::string>{"lowpass.sns"});
    EXPECT_TRUE(files.list("NOWHERE/*.SNS").empty());
    EXPECT_GT(files.freeSpace("RESULTS\\*.SNS"), 0u);
    EXPECT_EQ(files.freeSpace("NOWHERE/*.SNS"), 0u);
}

TEST(DosPattern, MatchesLikeDos) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.SNS", "a.sns", true},   {"*.SNS", "a.snsx", false}, {"*.??C", "X.ABC", true},
        {"*.??C", "X.AC", false},   {"*.??C", "X.ABD", false},  {"A*B", "AXXB", true},
        {"A*B", "AXXBC", false},    {"*", "anything", true},    {"*.*", "NOEXT", true},
        {"DATA?.DAT", "DATA1.DAT", true}, {"DATA?.DAT", "DATA.DAT", false},
        {"LOWPASS.*", "LOWPASS", true},   {"LOWPASS.*", "LOWPASS_AC", false},
    };
    for (auto c : cases) EXPECT_EQ(matchDosPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(DosDir, AtomicWriteReplacesTheFileOrLeavesItWhole) {
    std::string error;
    ASSERT_TRUE(files.writeAtomic("datafile.dat", "new\r\n", &error)) << error;
    EXPECT_EQ(slurp("DataFile.dat"), "new\r\n");  // the existing name, not a second file
    // On a host that ignores case the lower-case name exists too, but as the same file; only a
    // separate second file fails here.
    EXPECT_FALSE(fs::exists("datafile.dat") && !fs::equivalent("datafile.dat", "DataFile.dat"));

    files.setFailWrites(true);
    EXPECT_FALSE(files.writeAtomic("DATAFILE.DAT", std::string(10000, 'x'), &error));
    // The message carries the name found on disk, not the upper-case one passed in.
    EXPECT_NE(error.find("DataFile.dat"), std::string::npos) << error;
    EXPECT_EQ(slurp("DataFile.dat"), "new\r\n");
    int entries = 0;
    // Results is a folder and adds 0, so DataFile.dat alone gives 1; a leftover temporary file in
    // this folder would make it 2.
    for (auto& e : fs::directory_iterator(".")) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);  // no temporary file left behind

    files.setFailWrites(false);
    EXPECT_FALSE(files.writeAtomic("NOFOLDER\\X.DAT", "x", &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
}

}  // namespace
}  // namespace koru
