// The one command-line parser of every executable (the four programs,
// koru-import, koru-print, koru-analyze) and their common exit statuses.
//
// Syntax: long options "--name value" or "--name=value" (an option of
// several values takes the next arguments too, whatever they start with:
// "--zpk '-1' '-2 -3' 5"); a flag takes no
// value ("--hz", and "--hz=x" is refused); a few options have a one-letter
// form "-o value"; "--help" (also "-h") and "--version" are known to every
// executable; "--" ends the options; "-" alone is an operand (standard
// input). Everything else is an operand, in order.
//
// Exit statuses: 0 success, 1 a runtime error (a file that cannot be read
// or written, a program that cannot go on), 2 a usage error (one line on
// standard error naming the mistake and the usage), 130 interrupted.
//
// Our own small parser rather than getopt_long (global state, reordered
// argv, its own messages) or a library: it is a table and a loop, gives
// the suite's one-line messages, and is tested as it is.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace koru {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// A command line that cannot be run.
struct UsageError : FatalError {
    using FatalError::FatalError;
};

struct KnownOption {
    std::string_view name;    // without the dashes: "keys-file"
    bool takesValue = false;
    char shortName = 0;       // 'o' for "-o", 0 for none
    int valueCount = 1;       // values an option takes: the arguments after
                              // it, taken as they stand ("--zpk Z P K")
};

struct ParsedOption {
    std::string name;                 // the long name without dashes
    std::string value;                // empty for a flag; the first value
    std::vector<std::string> values;  // all of them (valueCount)
};

struct CommandLine {
    std::vector<ParsedOption> options;  // in the order given
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;

    bool has(std::string_view name) const;
    // The value of the last occurrence of option `name`.
    std::optional<std::string> value(std::string_view name) const;
};

// Reads the arguments after the program name. Throws UsageError for an
// unknown option, a missing value, or a value given to a flag.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, std::span<const KnownOption> known);
CommandLine parseCommandLine(int argc, char** argv, std::span<const KnownOption> known);

// "NAME (KORU) VERSION", the line of --version.
std::string versionLine(std::string_view program);

// Answers --help with `helpText` and --version with versionLine on standard
// output; true when it answered (the tool then ends with kExitSuccess).
bool answerHelpOrVersion(const CommandLine& line, std::string_view program, std::string_view helpText);

// The one line of a usage error:
// "NAME: MESSAGE; usage: SYNOPSIS (NAME --help tells more)".
std::string usageErrorLine(std::string_view program, std::string_view synopsis, std::string_view message);

// Runs a tool's body and maps its ending to the exit status: its return
// value; UsageError: kExitUsage with usageErrorLine; another FatalError or
// exception: kExitFailure with "NAME: message". Messages go to standard
// error.
int runTool(std::string_view program, std::string_view synopsis, const std::function<int()>& body);

}  // namespace koru
