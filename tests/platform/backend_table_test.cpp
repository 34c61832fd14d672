// The backend table as --help shows it: every row's name and description,
// within 80 columns, in table order.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/backend_table.h"

namespace koru {
namespace {

TEST(BackendTable, TheHelpShowsEveryRowWithItsDescription) {
    const std::string help = backendHelp();
    std::istringstream in(help);
    std::string joined;
    for (std::string line; std::getline(in, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        joined += line.substr(line.find_first_not_of(' ')) + " ";
    }
    size_t at = 0;
    for (const BackendChoice& b : backendTable()) {
        const std::string row = std::string(b.name) + " ";
        const size_t name = joined.find(row, at);
        ASSERT_NE(name, std::string::npos) << b.name;
        const size_t text = joined.find_first_not_of(' ', name + row.size());
        EXPECT_EQ(joined.compare(text, b.description.size(), b.description), 0) << b.name << ": " << joined;
        at = text + b.description.size();
    }
}

}  // namespace
}  // namespace koru
