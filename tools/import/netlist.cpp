#include "tools/import/netlist.h"
#include "platform/file_read.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "common/number_scan.h"
#include "platform/printable.h"
#include "platform/text_case.h"

namespace koru {
namespace {

struct Token {
    std::string text;
    int line = 0;
};

struct Statement {
    std::vector<Token> tokens;
    int line = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::vector<std::string> splitLines(std::string_view text) {
    // A byte order mark some editors put in front of the title.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// The line without its comment: ";" anywhere, "$" at the start or after a
// blank.
std::string stripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ';') return line.substr(0, i);
        if (line[i] == '$' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

// Words separated by blanks; "(", ")" and "=" are tokens of their own, and
// "key = value" is joined back into one token "key=value".
std::vector<Token> tokenize(const std::string& text, int line) {
    std::vector<Token> raw;
    std::string word;
    auto flush = [&]() {
        if (!word.empty()) raw.push_back({word, line});
        word.clear();
    };
    for (char c : text) {
        if (isBlank(c)) {
            flush();
        } else if (c == '(' || c == ')' || c == '=') {
            flush();
            raw.push_back({std::string(1, c), line});
        } else {
            word += c;
        }
    }
    flush();
    std::vector<Token> out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i].text == "=" && !out.empty() && i + 1 < raw.size() && out.back().text != "(" &&
            out.back().text != ")" && raw[i + 1].text != "(" && raw[i + 1].text != ")") {
            out.back().text += "=" + raw[i + 1].text;
            ++i;
        } else {
            out.push_back(raw[i]);
        }
    }
    return out;
}

std::string canonicalNode(const std::string& name) {
    std::string n = lowerCase(name);
    if (n == "gnd") return kReferenceNode;
    return n;
}

// Commands that ask for an analysis or an output: they do not change the
// circuit, so the importer skips them.
bool isSkippedCommand(const std::string& command) {
    static const char* const skipped[] = {
        ".ac", ".dc", ".tran", ".op", ".noise", ".disto", ".pz", ".tf", ".sens", ".four",
        ".print", ".plot", ".probe", ".save", ".meas", ".measure", ".option", ".options",
        ".opt", ".temp", ".width", ".ic", ".nodeset", ".csparam"};
    return std::find_if(std::begin(skipped), std::end(skipped),
                        [&](const char* s) { return command == s; }) != std::end(skipped);
}

class Parser {
public:
    Parser(std::string_view text, const std::string& label) : label_(label) {
        lines_ = splitLines(text);
    }

    Netlist run() {
        Netlist net;
        net.fileLabel = label_;
        if (lines_.empty()) failNetlist(label_, 0, "the netlist is empty (line 1 is its title)");
        net.title = trim(lines_[0]);
        net.lastLine = static_cast<int>(lines_.size());

        std::vector<Statement> statements;
        bool inControl = false;
        for (size_t i = 1; i < lines_.size(); ++i) {
            const int lineNo = static_cast<int>(i) + 1;
            const std::string body = trim(stripComment(lines_[i]));
            if (body.empty() || body[0] == '*') continue;
            std::vector<Token> tokens = tokenize(body, lineNo);
            const std::string first = lowerCase(tokens.front().text);
            if (inControl) {
                if (first == ".endc") inControl = false;
                continue;
            }
            if (first == ".control") {
                inControl = true;
                continue;
            }
            if (first == ".end") {
                net.lastLine = lineNo;
                break;
            }
            if (body[0] == '+') {
                if (statements.empty()) {
                    failNetlist(label_, lineNo, "a continuation line (+) with no statement before it");
                }
                tokens.front().text.erase(0, 1);
                if (tokens.front().text.empty()) tokens.erase(tokens.begin());
                auto& into = statements.back().tokens;
                into.insert(into.end(), tokens.begin(), tokens.end());
                continue;
            }
            statements.push_back({std::move(tokens), lineNo});
        }

        for (const Statement& st : statements) {
            const std::string first = lowerCase(st.tokens.front().text);
            if (first[0] == '.') {
                command(st, first, net);
                continue;
            }
            NetlistElement el = element(st);
            for (const NetlistElement& other : net.elements) {
                if (other.name == el.name) {
                    failNetlist(label_, st.line,
                                "the element name " + el.name + " is used a second time (first on line " +
                                    std::to_string(other.line) + ")");
                }
            }
            net.elements.push_back(std::move(el));
        }
        return net;
    }

private:
    void command(const Statement& st, const std::string& name, Netlist& net) {
        if (name == ".title") {
            std::string title;
            for (size_t i = 1; i < st.tokens.size(); ++i) {
                if (!title.empty()) title += ' ';
                title += st.tokens[i].text;
            }
            net.title = title;
            return;
        }
        if (isSkippedCommand(name)) return;
        failNetlist(label_, st.line,
                    "the command " + st.tokens.front().text +
                        " is not supported: the importer reads a flat netlist of R, C, L, V and O "
                        "elements with their values written out");
    }

    NetlistElement element(const Statement& st) {
        const auto& t = st.tokens;
        NetlistElement el;
        el.line = st.line;
        el.name = upperCase(t[0].text);
        el.kind = findNetlistKind(el.name[0]);
        switch (el.kind ? el.kind->stamp : StampRule::none) {
            case StampRule::resistor:
            case StampRule::capacitor:
            case StampRule::inductor:
                twoTerminal(st, el);
                break;
            case StampRule::voltageSource:
                source(st, el);
                break;
            case StampRule::nullor:
                amplifier(st, el);
                break;
            default:
                failNetlist(label_, st.line,
                            "unknown element " + t[0].text +
                                ": the importer knows R, C, L, V (the input source) and O "
                                "(ideal amplifier: O<name> <+in> <-in> <out>)");
        }
        return el;
    }

    void node(const Statement& st, size_t index, NetlistElement& el, const char* role) {
        const auto& t = st.tokens;
        if (index >= t.size()) {
            failNetlist(label_, t.back().line,
                        el.name + " has no " + role + usage(el.kind));
        }
        const Token& tok = t[index];
        if (tok.text == "(" || tok.text == ")" || tok.text.find('=') != std::string::npos) {
            failNetlist(label_, tok.line,
                        "\"" + tok.text + "\" is not a node name (" + el.name + ", its " + role + ")" +
                            usage(el.kind));
        }
        el.nodes.push_back(canonicalNode(tok.text));
        el.nodeLines.push_back(tok.line);
    }

    static std::string usage(const ElementKind* kind) { return usage(kind->netlistLetter); }
    static std::string usage(char kind) {
        switch (kind) {
            case 'R': return "; write R<name> <node> <node> <ohms>";
            case 'C': return "; write C<name> <node> <node> <farads>";
            case 'L': return "; write L<name> <node> <node> <henries>";
            case 'V': return "; write V<name> <+node> <-node> [AC 1]";
            default: return "; write O<name> <+input> <-input> <output> [IDEAL]";
        }
    }

    double number(const Token& tok, const NetlistElement& el, const std::string& what) {
        const auto v = parseSpiceValue(tok.text);
        if (!v) {
            failNetlist(label_, tok.line,
                        "the " + what + " \"" + tok.text + "\" of " + el.name +
                            " does not parse as a number (write for example 4.7k, 10n, 1e-9)");
        }
        return *v;
    }

    void twoTerminal(const Statement& st, NetlistElement& el) {
        const auto& t = st.tokens;
        node(st, 1, el, "first node");
        node(st, 2, el, "second node");
        if (t.size() < 4) failNetlist(label_, t.back().line, el.name + " has no value" + usage(el.kind));
        // The value, plain or as "r=4.7k" / "value=4.7k".
        Token value = t[3];
        const std::string key = lowerCase(value.text.substr(0, value.text.find('=')));
        if (value.text.find('=') != std::string::npos &&
            (key == std::string(1, lowerCase(el.kind->netlistLetter)) || key == "value")) {
            value.text = value.text.substr(value.text.find('=') + 1);
        }
        el.value = number(value, el, "value");
        el.valueLine = value.line;
        for (size_t i = 4; i < t.size(); ++i) {
            // An initial condition belongs to a transient analysis only.
            if ((el.kind->stamp == StampRule::capacitor || el.kind->stamp == StampRule::inductor) && lowerCase(t[i].text).rfind("ic=", 0) == 0) {
                number({t[i].text.substr(3), t[i].line}, el, "initial condition");
                continue;
            }
            failNetlist(label_, t[i].line,
                        "\"" + t[i].text + "\" after the value of " + el.name +
                            " is not understood" + usage(el.kind));
        }
    }

    void source(const Statement& st, NetlistElement& el) {
        const auto& t = st.tokens;
        node(st, 1, el, "+ node");
        node(st, 2, el, "- node");
        el.value = 1;  // H is the response per unit input
        el.valueLine = st.line;
        static const char* const functions[] = {"sin", "pulse", "pwl", "exp", "sffm", "am"};
        size_t i = 3;
        auto isNumber = [&](size_t k) { return k < t.size() && parseSpiceValue(t[k].text).has_value(); };
        while (i < t.size()) {
            const std::string word = lowerCase(t[i].text);
            if (word == "dc") {
                ++i;
                if (isNumber(i)) ++i;
            } else if (word == "ac") {
                ++i;
                if (isNumber(i)) ++i;  // magnitude
                if (isNumber(i)) ++i;  // phase
            } else if (isNumber(i) && i == 3) {
                ++i;  // a DC value without the word
            } else if (std::find(std::begin(functions), std::end(functions), word) !=
                           std::end(functions) &&
                       i + 1 < t.size() && t[i + 1].text == "(") {
                // A transient waveform: skipped to its closing bracket.
                size_t k = i + 2;
                while (k < t.size() && t[k].text != ")") ++k;
                if (k >= t.size()) {
                    failNetlist(label_, t[i].line, "the " + t[i].text + "( of " + el.name +
                                                       " has no closing bracket");
                }
                i = k + 1;
            } else {
                failNetlist(label_, t[i].line,
                            "\"" + t[i].text + "\" in the source " + el.name +
                                " is not understood" + usage('V'));
            }
        }
    }

    void amplifier(const Statement& st, NetlistElement& el) {
        const auto& t = st.tokens;
        node(st, 1, el, "+ input");
        node(st, 2, el, "- input");
        node(st, 3, el, "output");
        el.value = 0;
        el.valueLine = st.line;
        el.code = "IDEAL";
        if (t.size() > 4 && lowerCase(t[4].text) != "ideal") {
            failNetlist(label_, t[4].line,
                        "\"" + t[4].text + "\" after the nodes of " + el.name +
                            ": only the ideal amplifier is known (O<name> <+in> <-in> <out> [IDEAL])");
        }
        if (t.size() > 5) {
            failNetlist(label_, t[5].line,
                        "\"" + t[5].text + "\" after " + el.name +
                            " is not understood (O<name> <+in> <-in> <out> [IDEAL])");
        }
    }

    std::string label_;
    std::vector<std::string> lines_;
};

}  // namespace

void failNetlist(const std::string& fileLabel, int line, const std::string& whatRaw) {
    // Names and tokens quoted from the file may hold control characters.
    const std::string what = printableText(whatRaw);
    if (line > 0) throw NetlistError(fileLabel + " line " + std::to_string(line) + ": " + what);
    throw NetlistError(fileLabel + ": " + what);
}

Netlist parseNetlist(std::string_view text, const std::string& fileLabel) {
    // An editor's byte-order mark is not part of the title line.
    return Parser(withoutByteOrderMark(text), fileLabel).run();
}

}  // namespace koru
