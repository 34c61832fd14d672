#include "platform/command_line.h"

#include <iostream>

#include "platform/printable.h"

#ifndef KORU_VERSION
#define KORU_VERSION "0"
#endif

namespace koru {

namespace {

const OptionSpec* findLong(std::span<const OptionSpec> specs, std::string_view name) {
    for (const OptionSpec& s : specs)
        if (s.name == name) return &s;
    return nullptr;
}

const OptionSpec* findShort(std::span<const OptionSpec> specs, char letter) {
    for (const OptionSpec& s : specs)
        if (s.shortName != 0 && s.shortName == letter) return &s;
    return nullptr;
}

}  // namespace

bool CommandLine::has(std::string_view name) const {
    for (const ParsedOption& o : options)
        if (o.name == name) return true;
    return false;
}

std::optional<std::string> CommandLine::value(std::string_view name) const {
    std::optional<std::string> found;
    for (const ParsedOption& o : options)
        if (o.name == name) found = o.value;
    return found;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments, std::span<const OptionSpec> specs) {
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
        const OptionSpec* spec = nullptr;
        if (arg.rfind("--", 0) == 0) {
            name = arg.substr(2);
            const size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                spelled = "--" + name;
                inlineValue = true;
            }
            spec = findLong(specs, name);
        } else if (arg.size() == 2) {
            spec = findShort(specs, arg[1]);
            if (spec) name = std::string(spec->name);
        }
        if (!spec) {
            if (name == "help" || arg == "-h" || name == "version") {
                if (inlineValue) throw UsageError("option " + spelled + " takes no value");
                (name == "version" ? line.version : line.help) = true;
                continue;
            }
            throw UsageError("unknown option " + shortItem(spelled));
        }
        std::vector<std::string> values;
        if (spec->takesValue) {
            if (!inlineValue) {
                if (i + 1 >= arguments.size()) throw UsageError("option " + spelled + " needs a value");
                value = arguments[++i];
            }
            values.push_back(value);
            for (int k = 1; k < spec->valueCount; ++k) {
                if (i + 1 >= arguments.size())
                    throw UsageError("option " + spelled + " needs " + std::to_string(spec->valueCount) + " values");
                values.push_back(arguments[++i]);
            }
        } else if (inlineValue) {
            throw UsageError("option " + spelled + " takes no value");
        }
        line.options.push_back({name, value, values});
    }
    return line;
}

CommandLine parseCommandLine(int argc, char** argv, std::span<const OptionSpec> specs) {
    return parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), specs);
}

std::string versionLine(std::string_view program) { return std::string(program) + " (KORU) " KORU_VERSION; }

bool answerHelpOrVersion(const CommandLine& line, std::string_view program, std::string_view helpText) {
    if (line.help) std::cout << helpText;
    else if (line.version) std::cout << versionLine(program) << "\n";
    return line.help || line.version;
}

std::string usageErrorLine(std::string_view program, std::string_view synopsis, std::string_view message) {
    const std::string name(program);
    return name + ": " + std::string(message) + "; usage: " + std::string(synopsis) + " (" + name +
           " --help tells more)";
}

int runTool(std::string_view program, std::string_view synopsis, const std::function<int()>& body) {
    try {
        return body();
    } catch (const UsageError& e) {
        std::cerr << usageErrorLine(program, synopsis, e.what()) << "\n";
        return ExitUsage;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return ExitFailure;
    }
}

}  // namespace koru
