/*
 * Sorts a program's arguments into options and operands by a table of known options, and gives
 * command line tools common help, version and error output. parseCommandLine fills a CommandLine,
 * which has() and value() then search by long name. Bad usage is thrown as UsageError, so parsing
 * done inside the body passed to runTool ends in a one-line usage message and an exit status.
 */
#include "platform/command_line.h"

#include <iostream>

#include "platform/printable.h"

#ifndef KORU_VERSION
// Must be a string literal: versionLine joins it to the text before it at compile time.
#define KORU_VERSION "0"
#endif

namespace koru {

namespace {

const KnownOption* findLong(std::span<const KnownOption> known, std::string_view name) {
    for (const KnownOption& s : known)
        if (s.name == name) return &s;
    return nullptr;
}

// A shortName of 0 marks an option that has no letter.
const KnownOption* findShort(std::span<const KnownOption> known, char letter) {
    for (const KnownOption& s : known)
        if (s.shortName != 0 && s.shortName == letter) return &s;
    return nullptr;
}

}  // namespace

bool CommandLine::has(std::string_view name) const {
    for (const ParsedOption& o : options)
        if (o.name == name) return true;
    return false;
}

// The last occurrence wins: after --size=2 --size=3 the result is "3". An option that takes no
// value yields an empty string, and nullopt means it was not given.
std::optional<std::string> CommandLine::value(std::string_view name) const {
    std::optional<std::string> found;
    for (const ParsedOption& o : options)
        if (o.name == name) found = o.value;
    return found;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments, std::span<const KnownOption> known) {
    CommandLine line;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name, spelled = arg, value;
        bool inlineValue = false;
        const KnownOption* option = nullptr;
        // The split is at the first '=', so --set=a=b gives the name set and the value a=b.
        if (arg.rfind("--", 0) == 0) {
            name = arg.substr(2);
            const size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                spelled = "--" + name;
                inlineValue = true;
            }
            option = findLong(known, name);
        } else if (arg.size() == 2) {
            option = findShort(known, arg[1]);
            // Stored under the long name, so lookups work for either spelling, while spelled keeps
            // what the user typed for messages.
            if (option) name = std::string(option->name);
        }
        if (!option) {
            // Reached only when the table does not define these names itself. Parsing goes on
            // afterwards, so a later bad option still throws.
            if (name == "help" || arg == "-h" || name == "version") {
                if (inlineValue) throw UsageError("option " + spelled + " takes no value");
                (name == "version" ? line.version : line.help) = true;
                continue;
            }
            throw UsageError("unknown option " + shortItem(spelled));
        }
        std::vector<std::string> values;
        if (option->takesValue) {
            if (!inlineValue) {
                if (i + 1 >= arguments.size()) throw UsageError("option " + spelled + " needs a value");
                // The next argument is taken even if it starts with a dash.
                value = arguments[++i];
            }
            values.push_back(value);
            // With a valueCount of 3, --box=1 2 3 takes 1 inline and the other two from the
            // following arguments.
            for (int k = 1; k < option->valueCount; ++k) {
                if (i + 1 >= arguments.size())
                    throw UsageError("option " + spelled + " needs " + std::to_string(option->valueCount) + " values");
                values.push_back(arguments[++i]);
            }
        } else if (inlineValue) {
            throw UsageError("option " + spelled + " takes no value");
        }
        line.options.push_back({name, value, values});
    }
    return line;
}

CommandLine parseCommandLine(int argc, char** argv, std::span<const KnownOption> known) {
    return parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), known);
}

std::string versionLine(std::string_view program) { return std::string(program) + " (KORU) " KORU_VERSION; }

bool answerHelpOrVersion(const CommandLine& line, std::string_view program, std::string_view helpText) {
    // Help wins when both were asked for.
    if (line.help) std::cout << helpText;
    else if (line.version) std::cout << versionLine(program) << "\n";
    return line.help || line.version;
}

std::string usageErrorLine(std::string_view program, std::string_view synopsis, std::string_view message) {
    const std::string name(program);
    return name + ": " + std::string(message) + "; usage: " + std::string(synopsis) + " (" + name +
           " --help tells more)";
}

// UsageError is caught first to get the synopsis and its own status; exceptions not derived from
// std::exception pass through.
int runTool(std::string_view program, std::string_view synopsis, const std::function<int()>& body) {
    try {
        return body();
    } catch (const UsageError& e) {
        std::cerr << usageErrorLine(program, synopsis, e.what()) << "\n";
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace koru
