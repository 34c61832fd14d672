// koru-analyze-tables: the parts of the man page and of the bash completion
// that the command table holds, written at build time (not installed).
//   koru-analyze-tables man OUT                  the COMMANDS section (scdoc)
//   koru-analyze-tables completion TEMPLATE OUT  the completion script, its
//       @KORU_ANALYZE_COMMANDS@ the command names and its line
//       @KORU_ANALYZE_OPTIONS@ one case per command with its options
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/analyze/command_table.h"

namespace {

using koru::analyze::CommandInfo;
using koru::analyze::commandTable;

// The options of a command as the man page and the completion name them.
std::vector<std::string> optionsOf(const CommandInfo& c) {
    std::vector<std::string> out;
    for (std::string_view o : koru::analyze::kEveryCommandOptions) out.push_back("--" + std::string(o));
    if (c.draws)
        for (std::string_view o : koru::analyze::kDrawingOptions) out.push_back("--" + std::string(o));
    for (std::string_view o : c.options) out.push_back("--" + std::string(o));
    return out;
}

std::string manSection() {
    std::string out;
    for (const CommandInfo& c : commandTable()) {
        out += "*" + std::string(c.name) + "*\n";
        std::string text(c.manual.empty() ? c.summary : c.manual);
        // A summary is a phrase: as a paragraph it starts with a capital and ends with a period.
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
        if (!text.empty() && text.back() != '.') text += '.';
        std::istringstream lines{text};
        for (std::string line; std::getline(lines, line);) out += "\t" + line + "\n";
        if (!c.options.empty() || c.draws) {
            std::string taken;
            for (std::string_view o : c.options) taken += (taken.empty() ? "" : ", ") + ("*--" + std::string(o) + "*");
            if (c.draws)
                for (std::string_view o : koru::analyze::kDrawingOptions)
                    taken += (taken.empty() ? "" : ", ") + ("*--" + std::string(o) + "*");
            out += "\tOptions: " + taken + ".\n";
        }
        out += "\n";
    }
    return out;
}

std::string completion(std::string text) {
    std::string names;
    for (const CommandInfo& c : commandTable()) names += (names.empty() ? "" : " ") + std::string(c.name);
    std::string cases;
    for (const CommandInfo& c : commandTable()) {
        std::string words;
        for (const std::string& o : optionsOf(c)) words += (words.empty() ? "" : " ") + o;
        cases += "            " + std::string(c.name) + ") options='" + words + "' ;;\n";
    }
    std::string every;
    for (std::string_view o : koru::analyze::kEveryCommandOptions) every += (every.empty() ? "" : " ") + ("--" + std::string(o));
    cases += "            *) options='" + every + "' ;;\n";
    const std::string commandsMark = "@KORU_ANALYZE_COMMANDS@";
    const std::string optionsMark = "@KORU_ANALYZE_OPTIONS@\n";
    const size_t c = text.find(commandsMark);
    if (c != std::string::npos) text.replace(c, commandsMark.size(), names);
    const size_t o = text.find(optionsMark);
    if (o != std::string::npos) {
        const size_t lineStart = text.rfind('\n', o) + 1;
        text.replace(lineStart, o + optionsMark.size() - lineStart, cases);
    }
    return text;
}

bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "man" && argc == 3) return writeFile(argv[2], manSection()) ? 0 : 1;
    if (what == "completion" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream template_;
        template_ << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "koru-analyze-tables: cannot read %s\n", argv[2]);
            return 1;
        }
        return writeFile(argv[3], completion(template_.str())) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: koru-analyze-tables man OUT | completion TEMPLATE OUT\n");
    return 2;
}
