// The units of every command in the three frequency modes: a normalized
// function (w/wo, delays in 1/wo), one in rad/s (delays in s), and --hz
// (Hz, delays in s). The JSON document names both units; no CSV header
// cell carries a unit of another mode, and the cells that hold a delay or
// a time carry the delay unit.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "analyze_support.h"
#include "tools/analyze/command_table.h"

namespace koru::test {
namespace {

struct Mode {
    std::string name;
    std::vector<std::string> input;
    std::string frequency;
    std::string delay;
};

// The CSV header cells "NAME (UNIT)" as NAME -> UNIT.
std::map<std::string, std::string> headerUnits(const std::string& csv) {
    std::map<std::string, std::string> units;
    std::istringstream cells(csv.substr(0, csv.find("\r\n")));
    for (std::string cell; std::getline(cells, cell, ',');) {
        const size_t open = cell.find(" (");
        if (open != std::string::npos && cell.back() == ')')
            units[cell.substr(0, open)] = cell.substr(open + 2, cell.size() - open - 3);
    }
    return units;
}

TEST(Units, EveryCommandInEveryFrequencyMode) {
    const std::string folder = exampleFolder("butterworth4");
    const std::vector<Mode> modes = {
        {"normalized", {folder}, "w/wo", "1/wo"},
        {"rad/s", {folder + "/butterworth4.cir", "--node", "out"}, "rad/s", "s"},
        {"hz", {folder, "--hz"}, "Hz", "s"},
    };
    const std::set<std::string> frequencyUnits = {"w/wo", "rad/s", "Hz"};
    const std::set<std::string> delayUnits = {"1/wo", "s"};
    // The cells that hold a delay or a time.
    const std::set<std::string> delayCells = {"group_delay", "t"};
    const std::map<std::string, std::vector<std::string>> extra = {
        {"complement", {"--type", "low"}},
        {"tolerance", {"--tol", "R=1%,C=5%"}},
    };
    for (const analyze::CommandInfo& command : analyze::commandTable()) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(command.name) + " " + mode.name);
            std::vector<std::string> args{std::string(command.name)};
            args.insert(args.end(), mode.input.begin(), mode.input.end());
            if (const auto e = extra.find(std::string(command.name)); e != extra.end())
                args.insert(args.end(), e->second.begin(), e->second.end());
            if (command.takes("points")) args.insert(args.end(), {"--points", "5"});

            std::vector<std::string> jsonArgs = args;
            jsonArgs.insert(jsonArgs.end(), {"--format", "json"});
            const AnalyzeRun json = runAnalyzeProgram(jsonArgs);
            ASSERT_EQ(json.status, 0) << json.err;
            const nlohmann::json doc = parseJson(json.out);
            EXPECT_EQ(doc["frequency_unit"], mode.frequency);
            EXPECT_EQ(doc["delay_unit"], mode.delay);

            const AnalyzeRun csv = runAnalyzeProgram(args);
            ASSERT_EQ(csv.status, 0) << csv.err;
            for (const auto& [cell, unit] : headerUnits(csv.out)) {
                SCOPED_TRACE(cell + " (" + unit + ")");
                if (frequencyUnits.count(unit)) EXPECT_EQ(unit, mode.frequency);
                if (delayUnits.count(unit) || delayCells.count(cell)) EXPECT_EQ(unit, mode.delay);
            }
        }
    }
}

// The columns that carry a unit, for the commands whose CSV has them all
// on one header: a rename or a lost unit shows here.
TEST(Units, ResponseColumnsInEachMode) {
    const std::string folder = exampleFolder("butterworth4");
    const std::vector<std::pair<std::vector<std::string>, std::map<std::string, std::string>>> cases = {
        {{"response", folder, "--points", "3"},
         {{"w", "w/wo"}, {"db", "dB"}, {"phase_deg", "deg"}, {"phase_360_deg", "deg"}, {"group_delay", "1/wo"}}},
        {{"response", folder, "--points", "3", "--hz"},
         {{"w", "Hz"}, {"db", "dB"}, {"phase_deg", "deg"}, {"phase_360_deg", "deg"}, {"group_delay", "s"}}},
        {{"response", folder + "/butterworth4.cir", "--node", "out", "--points", "3"},
         {{"w", "rad/s"}, {"db", "dB"}, {"phase_deg", "deg"}, {"phase_360_deg", "deg"}, {"group_delay", "s"}}},
    };
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(args.back());
        const AnalyzeRun run = runAnalyzeProgram(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(headerUnits(run.out), expected);
    }
}

}  // namespace
}  // namespace koru::test
