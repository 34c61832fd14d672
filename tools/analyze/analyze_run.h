// koru-analyze from its arguments to its exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace koru::analyze {

// Runs the command line (without the program name). The result goes to
// `out` or to --output, messages to `err`. Returns 0 on success, 1 when an
// input cannot be read or the output cannot be written, 2 on a usage error.
int runAnalyze(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace koru::analyze
