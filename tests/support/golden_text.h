// Golden texts: a text a test makes is compared with a file kept in
// tests/data/golden. A missing golden is written as a candidate and the test
// fails; a mismatch writes NAME-ACTUAL.txt beside it (with
// KORU_UPDATE_GOLDEN=1 the golden is replaced instead), as for the golden
// pictures (tests/data/golden/README.md).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace koru::test {

inline void expectMatchesGoldenText(const std::string& actual, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(KORU_TEST_DATA) / "golden" / (name + ".txt");
    const fs::path actualPath = fs::path(golden).replace_filename(golden.stem().string() + "-ACTUAL.txt");
    auto write = [&](const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << actual;
    };
    if (!fs::exists(golden)) {
        write(golden);
        FAIL() << "no golden " << golden << ": a candidate was written there; look at it and commit it";
    }
    std::ifstream in(golden, std::ios::binary);
    std::stringstream want;
    want << in.rdbuf();
    if (want.str() == actual) {
        fs::remove(actualPath);
        return;
    }
    const char* update = std::getenv("KORU_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        write(golden);
        FAIL() << "golden " << golden << " replaced: review it before committing";
    }
    write(actualPath);
    FAIL() << "differs from golden " << golden << ": see " << actualPath;
}

}  // namespace koru::test
