// A netlist as the input of koru-analyze: imported in memory as koru-import
// imports it, so every command gives what it gives on the data folder that
// koru-import writes (within the single precision of that folder's matrix).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analyze_support.h"

namespace koru::test {
namespace {

// The same netlist, node and normalization go to both programs. An empty normalize leaves the
// option out of both command lines instead of passing an empty value.
struct NetlistCase {
    std::string name;
    std::string netlist;   // path
    std::string node;
    std::string normalize; // "" = none
};

// The last entry is the first netlist again without --normalize, so the unscaled route is compared
// too.
std::vector<NetlistCase> netlists() {
    return {
        // As the examples' README files import them.
        {"sallen_key", exampleFolder("sallen_key_import") + "/sallen_key.cir", "out", "1000"},
        {"rc_ladder", exampleFolder("rc_ladder") + "/rc_ladder.cir", "out", "1000"},
        {"tow_thomas", exampleFolder("tow_thomas") + "/tow_thomas.cir", "lp", "1000"},
        {"rlc_bandpass", exampleFolder("rlc_bandpass") + "/rlc_bandpass.cir", "out", "1000"},
        {"sallen_key, not normalized", exampleFolder("sallen_key_import") + "/sallen_key.cir", "out", ""},
    };
}

// Each case takes two routes to the same numbers: koru-import writes a data folder that
// koru-analyze then reads, and koru-analyze reads the netlist itself. Both runs get the same
// output options, and their JSON is compared value by value.
TEST(NetlistInput, SameResultsAsTheImportedDataFolder) {
    for (const NetlistCase& c : netlists()) {
        SCOPED_TRACE(c.name);
        // The folder starts with a trivial function and is then the --dir of the import. The
        // import's exit status is asserted, so a failed import cannot leave the comparison running
        // on this starting content.
        const std::string dir = writeDataFolder(makeNetworkFunction({1}, {1}, {}, {}));
        std::vector<std::string> import = {"--output", c.node, "--dir", dir, c.netlist};
        // The pair goes to the front, which keeps the netlist path as the last argument.
        if (!c.normalize.empty()) import.insert(import.begin(), {"--normalize", c.normalize});
        std::string command = std::string(KORU_BIN_DIR) + "/koru-import";
        // The command passes through a shell, so each argument is quoted to keep blanks in a path
        // from splitting it.
        for (const auto& a : import) command += " '" + a + "'";
        ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;

        std::vector<std::string> netlistOptions = {c.netlist, "--node", c.node};
        if (!c.normalize.empty()) netlistOptions.insert(netlistOptions.end(), {"--normalize", c.normalize});
        for (const char* name : {"sensitivity", "response", "roots"}) {
            SCOPED_TRACE(name);
            std::vector<std::string> fromNetlist = {name};
            fromNetlist.insert(fromNetlist.end(), netlistOptions.begin(), netlistOptions.end());
            // roots computes at no frequencies: it takes no --points.
            std::vector<std::string> output = {"--format", "json"};
            // The comparisons below index points 0 to 8, so this count and their loop bounds of 9
            // must change together.
            if (std::string(name) != "roots") output.insert(output.end(), {"--points", "9"});
            fromNetlist.insert(fromNetlist.end(), output.begin(), output.end());
            std::vector<std::string> fromFolder = {name, dir};
            fromFolder.insert(fromFolder.end(), output.begin(), output.end());
            const AnalyzeRun a = runAnalyzeProgram(fromNetlist);
            const AnalyzeRun b = runAnalyzeProgram(fromFolder);
            ASSERT_EQ(a.status, 0) << a.err;
            ASSERT_EQ(b.status, 0) << b.err;
            const nlohmann::json x = parseJson(a.out), y = parseJson(b.out);
            EXPECT_EQ(x["frequency_unit"], y["frequency_unit"]);
            if (std::string(name) == "sensitivity") {
                ASSERT_EQ(x["elements"].size(), y["elements"].size());
                for (size_t e = 0; e < x["elements"].size(); ++e) {
                    // Elements are paired by name, so the two outputs may list them in different
                    // orders.
                    for (const auto& other : y["elements"]) {
                        if (other["name"] != x["elements"][e]["name"]) continue;
                        for (size_t p = 0; p < 9; ++p) {
                            const double s = x["elements"][e]["sensitivity"][p], t = other["sensitivity"][p];
                            // The tolerance is absolute near zero and relative for large values:
                            // 1e-5 at t = 0, 4e-5 at t = 3.
                            EXPECT_NEAR(s, t, 1e-5 * (1 + std::abs(t))) << other["name"];
                        }
                    }
                }
            } else if (std::string(name) == "response") {
                // The netlist's response is its circuit solved in double,
                // the folder's from the function the file holds: they agree
                // to the file's digits (relative 1E-5).
                for (size_t p = 0; p < 9; ++p) {
                    const double m = x["points"][p]["magnitude"], n = y["points"][p]["magnitude"];
                    // The ratio makes the check relative, so a magnitude deep in a stopband is
                    // held to as many digits as one in the passband.
                    EXPECT_NEAR(m / n, 1.0, 1e-5) << p;
                    const double f = x["points"][p]["phase_deg"], g = y["points"][p]["phase_deg"];
                    // At a phase of -180 degrees this allows 1e-5 * 181, about 0.0018 degrees.
                    EXPECT_NEAR(f, g, 1e-5 * (1 + std::abs(g))) << p;
                }
            } else {
                // Roots have no name to pair them by and are compared by index, so both outputs
                // must list them in the same order. The assertion keeps the index within both
                // lists.
                ASSERT_EQ(x["roots"].size(), y["roots"].size());
                for (size_t r = 0; r < x["roots"].size(); ++r) {
                    for (const auto& [element, s] : x["roots"][r]["sensitivities"].items()) {
                        const auto& t = y["roots"][r]["sensitivities"][element];
                        // A null wo holds no number, and get<double>() would throw on it, so such
                        // an entry is passed over.
                        if (s["wo"].is_null()) continue;
                        EXPECT_NEAR(s["wo"].get<double>(), t["wo"].get<double>(), 1e-5) << element;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace koru::test
