/*
 * Checks how two block entries become a frequency label, how a data path and file name are joined,
 * and how display settings travel to one comma-separated line and back. The label and round-trip
 * tests work in memory. The file tests share a fixture that moves into a temporary directory and
 * uses one DosFiles object for writing and reading. Settings that cannot be used must come back as
 * defaults with a note saying why.
 */
#include "common/settings.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "common/data_items.h"
#include "platform/dos_files.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

ParameterBlock block(float entry1, float entry2) {
    ParameterBlock p;
    p[1] = entry1;
    p[2] = entry2;
    return p;
}

TEST(FrequencyLabel, BothForms) {
    const struct {
        float entry1, entry2;
        const char* prefixForm;     // loopcheck
        const char* kilohertzForm;  // tolscan
    } cases[] = {
        {1, 1000, "x 1KHz", "x 1KHz"},
        {1, 2500, "x 2.5KHz", "x 2.5KHz"},
        {1, 1, "x 1 Hz", "x .001KHz"},
        {1, 0.001f, "x 1mHz", "x .000001KHz"},
        {1, 50, "x 50 Hz", "x .05KHz"},
        {1, 0, "x 1 Hz", "x 0KHz"},  // 0 counts as 1 only in the prefix form
        {1, 1e6f, "x 1MHz", "x 1000KHz"},
        {1, 1.5e9f, "x 1.5GHz", "x 1500000KHz"},
        {1, 999.5f, "x 999.5 Hz", "x .9995KHz"},
        {1, 1e-15f, "x 1fHz", "x 1E-18KHz"},
        {1, 1e20f, "x 100EHz", "x 1E+17KHz"},
        // Outside the unit list, and values that would never scale into it.
        {1, 1e22f, "x 1E+22 Hz", "x 1E+19KHz"},
        {1, -5, "x-5 Hz", "x-.005KHz"},
        {0, 1000, "w/wo", "w/wo"},
        {2, 1000, "w/wo", "w/wo"},
    };
    // Both forms get the same block, so a differing label can come from the form alone: entry 50
    // gives "x 50 Hz" in one and 50/1000, "x .05KHz", in the other.
    for (const auto& c : cases) {
        const ParameterBlock p = block(c.entry1, c.entry2);
        EXPECT_EQ(buildFrequencyLabel(p, FrequencyLabelForm::Prefix), c.prefixForm) << c.entry2;
        EXPECT_EQ(buildFrequencyLabel(p, FrequencyLabelForm::Kilohertz), c.kilohertzForm) << c.entry2;
    }
}

TEST(Settings, DerivedValues) {
    EXPECT_EQ(dataFilePath(""), "DATAFILE.DAT");
    // The name is appended as it stands, with no separator put in: "C:" gives a path relative to
    // that drive's current directory, and a folder must bring its own final backslash.
    EXPECT_EQ(dataFilePath("C:"), "C:DATAFILE.DAT");
    EXPECT_EQ(dataFilePath("A:"), "A:DATAFILE.DAT");
    EXPECT_EQ(dataFilePath("C:\\WORK\\"), "C:\\WORK\\DATAFILE.DAT");
    EXPECT_EQ(dataFilePath("C:\\WORK\\", "MATRIX.DAT"), "C:\\WORK\\MATRIX.DAT");
    EXPECT_EQ(textRowFactor(11), 1.2f);
    EXPECT_EQ(textRowFactor(10), 1.0f);
    EXPECT_EQ(textRowFactor(3), 1.0f);
    EXPECT_EQ(textRowFactor(2), 1.0f);
}

TEST(Settings, LineRoundTrip) {
    DisplaySettings s;
    s.graphicsMode = 3;
    s.xScale = 1.125f;
    s.yScale = 1.74f;
    s.dataPath = "C:\\WORK\\";
    const std::string bytes = displaySettingsBytes(s);
    // The path is quoted but its backslashes are not doubled, so the one before the closing quote
    // must not be read as an escape.
    EXPECT_EQ(bytes, "3,1.125,1.74,\"C:\\WORK\\\"\r\n");
    const DisplaySettings back = parseDisplaySettings(bytes, kSettingsFileName);
    EXPECT_EQ(back.graphicsMode, 3.0f);
    EXPECT_EQ(back.xScale, 1.125f);
    EXPECT_EQ(back.yScale, 1.74f);
    EXPECT_EQ(back.dataPath, "C:\\WORK\\");
    EXPECT_EQ(displaySettingsBytes(DisplaySettings{}), "2,1,1,\"\"\r\n");
}

// Runs in a fresh temporary current directory, as the programs read
// CARD____.DAT from theirs.
class InTempDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/koru_settings_XXXXXX";
        // mkdtemp writes the final name into its argument, hence the writable array. A failure
        // returns here, before the current directory changes.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        old = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        // Step out first, so that the directory being removed is no longer the current one.
        fs::current_path(old);
        fs::remove_all(dir);
    }
    void writeCard(const std::string& bytes) {
        std::string error;
        // A fatal assertion in a helper ends the helper alone; the calling test goes on and reads
        // whatever file is there.
        ASSERT_TRUE(files.writeAtomic(kSettingsFileName, bytes, &error)) << error;
    }
    fs::path dir, old;
    DosFiles files;
};

TEST_F(InTempDirectory, ReadsTheSettingsFile) {
    writeCard("11,1,2.4,\"D:\\DATA\\\"\r\n");
    const SettingsRead r = readDisplaySettings(files);
    EXPECT_FALSE(r.usedDefaults);
    EXPECT_EQ(r.note, "");
    EXPECT_EQ(r.settings.graphicsMode, 11.0f);
    EXPECT_EQ(r.settings.yScale, 2.4f);
    EXPECT_EQ(r.settings.dataPath, "D:\\DATA\\");
}

TEST_F(InTempDirectory, MissingOrBadFilesGiveTheCgaDefaults) {
    // Path and note are left to the callers, because they differ from case to case.
    auto expectCga = [](const SettingsRead& r) {
        EXPECT_TRUE(r.usedDefaults);
        EXPECT_EQ(r.settings.graphicsMode, 2.0f);
        EXPECT_EQ(r.settings.xScale, 1.0f);
        EXPECT_EQ(r.settings.yScale, 1.0f);
    };
    SettingsRead r = readDisplaySettings(files);
    expectCga(r);
    EXPECT_EQ(r.settings.dataPath, "");
    EXPECT_EQ(r.note, "CARD____.DAT not found: CGA screen and current directory used");

    // The last comma opens an empty third item. The readable 10 before it is dropped too: the mode
    // comes back as 2.
    writeCard("10,1,");
    r = readDisplaySettings(files);
    expectCga(r);
    EXPECT_EQ(r.settings.dataPath, "");
    EXPECT_EQ(r.note,
              "CARD____.DAT line 1, item 3: a number was expected, found an empty item; CGA screen and "
              "current directory used");

    // Here the whole line parses and the mode alone is refused, so the note does not mention the
    // directory.
    writeCard("7,1,1,\"A:\"\r\n");
    r = readDisplaySettings(files);
    expectCga(r);
    EXPECT_EQ(r.settings.dataPath, "A:");  // the data path is kept
    EXPECT_EQ(r.note, "CARD____.DAT line 1, item 1: graphics mode 7 is not 2, 3, 10 or 11; CGA screen used");
}

TEST_F(InTempDirectory, WritesAtomically) {
    DisplaySettings s;
    s.dataPath = "B:";
    std::string error;
    ASSERT_TRUE(writeDisplaySettings(files, kSettingsFileName, s, &error)) << error;
    EXPECT_EQ(*files.read(kSettingsFileName), "2,1,1,\"B:\"\r\n");
    files.setFailWrites(true);
    s.dataPath = "C:";
    EXPECT_FALSE(writeDisplaySettings(files, kSettingsFileName, s, &error));
    // rfind with start position 0 can match only at the beginning, so this tests the prefix and
    // leaves the reason after it open.
    EXPECT_EQ(error.rfind("CARD____.DAT was not written: ", 0), 0u) << error;
    files.setFailWrites(false);
    EXPECT_EQ(*files.read(kSettingsFileName), "2,1,1,\"B:\"\r\n");
}

}  // namespace
}  // namespace koru
