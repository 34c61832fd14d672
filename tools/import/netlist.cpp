/*
 * Turns SPICE netlist text into a flat list of elements with resolved node names and numeric
 * values. Parser::run takes it through four passes that must keep their order: collect() reads
 * lines and includes into statements, structure() files them under the top level or a subcircuit,
 * expand() evaluates parameters and copies subcircuit bodies for each instance, and
 * resolveReferences() checks names once the whole list exists. Parser's members carry the state
 * shared by the passes: file labels, cached includes, definitions, scopes and running totals.
 * Errors leave through failNetlist, which throws NetlistError with the file and line.
 */
#include "tools/import/netlist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "common/number_scan.h"
#include "platform/file_read.h"
#include "platform/printable.h"
#include "platform/text_case.h"
#include "tools/import/spice_expression.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// Subcircuits may call subcircuits this deep, files include files this
// deep (a subcircuit or file that contains itself is told apart from a
// deep one by its name in the chain).
constexpr int kMaxNesting = 256;
// The lines read, counted with every included file each time it is
// included, and the elements of the flattened netlist, counted as they are
// made: a netlist that includes or instances itself twice at each level
// stops here instead of growing without end. The element table holds at
// most 32767 elements.
constexpr size_t kMaximumLines = 100000;
constexpr size_t kMaximumElements = 32767;

// A token keeps its own line because continuation lines append tokens to an earlier statement: an
// error in the third physical line of an element is then reported there and not at the element's
// first line.
struct Token {
    std::string text;
    int line = 0;
};

// One logical line: the first physical line and the tokens of its continuations. `file` points
// into Parser::files_, so a statement must not outlive the parser. The address also identifies one
// inclusion of a file, which collect() relies on for continuation lines.
struct Statement {
    std::vector<Token> tokens;
    int line = 0;
    const std::string* file = nullptr;
};

// A definition as written, not yet evaluated. The body is expanded anew for each instance, so it
// keeps raw tokens. The header is kept whole because default values and the errors for a missing
// .ends or a second definition are reported at its file and line.
struct Subcircuit {
    std::string name;                // as written
    std::vector<std::string> ports;  // lower case
    std::vector<Token> defaults;     // "p=value" tokens of the header
    std::vector<Statement> body;
    Statement header;
};

// Line ends are not blanks here, as splitLines has removed them. The four characters accepted are
// also the ones tokenize splits at, so trim, stripComment and tokenize agree on where a word ends.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// The first control character of a line that is not a blank (tab, form
// feed, vertical tab); npos when there is none. A name or value holding one
// would reach the data files and every terminal the results are shown on.
size_t firstStrayControl(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative where char
        // is signed; they would otherwise compare below 0x20 and be refused.
        const auto b = static_cast<unsigned char>(line[i]);
        if ((b < 0x20 || b == 0x7F) && !isBlank(line[i])) return i;
    }
    return std::string_view::npos;
}

std::vector<std::string> splitLines(std::string_view text) {
    text = withoutByteOrderMark(text);
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        // Empty lines are kept, since line numbers in messages are the index plus one. "\r\n"
        // counts as one break, a lone '\r' or '\n' as one each: "a\r\nb\n" gives two lines, and
        // the final break adds no empty third one.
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
// blank (outside braces, where an expression may hold neither).
std::string stripComment(const std::string& line) {
    int depth = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '{') ++depth;
        // The test for depth > 0 lets a stray "}" pass without driving the count negative, which
        // would make a later "{" look closed. So "1k $ load" is cut before the "$", while "a$b"
        // stays whole since no blank precedes the sign.
        if (line[i] == '}' && depth > 0) --depth;
        if (depth > 0) continue;
        if (line[i] == ';') return line.substr(0, i);
        if (line[i] == '$' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

// Words separated by blanks or commas; "(", ")" and "=" are tokens of
// their own, a value in braces or single quotes is one token whatever it
// holds, and "key = value" is joined back into one token "key=value".
std::vector<Token> tokenize(const std::string& text, int line) {
    std::vector<Token> raw;
    std::string word;
    // Pushes the word collected so far, if there is one. Runs of blanks and commas therefore
    // produce no empty tokens, and later code may read text[0] of a raw token without a check.
    auto flush = [&]() {
        if (!word.empty()) raw.push_back({word, line});
        word.clear();
    };
    int depth = 0;
    bool quoted = false;
    for (char c : text) {
        // Inside braces the characters are copied unexamined except for nested braces, so "{a +
        // (b, c)}" remains one token. The depth count makes the outer "}" the one that ends the
        // value; a quote inside braces has no meaning of its own.
        if (depth > 0) {
            word += c;
            if (c == '{') ++depth;
            if (c == '}') --depth;
        } else if (quoted) {
            word += c;
            if (c == '\'') quoted = false;
        } else if (c == '{') {
            word += c;
            depth = 1;
        } else if (c == '\'') {
            word += c;
            quoted = true;
        } else if (isBlank(c) || c == ',') {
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
        // Second pass: "r", "=", "4.7k" becomes "r=4.7k". A "=" next to a bracket, or at either
        // end of the line, stays a token of its own. As one line is tokenized at a time, a key and
        // its value are not joined across a continuation.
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

// Commands that ask for an analysis or an output: they do not change the
// circuit, so the importer skips them.
bool isSkippedCommand(const std::string& command) {
    // The comparison is exact, so the caller passes the command in lower case with its dot.
    static const char* const skipped[] = {
        ".ac", ".dc", ".tran", ".op", ".noise", ".disto", ".pz", ".tf", ".sens", ".four",
        ".print", ".plot", ".probe", ".save", ".meas", ".measure", ".option", ".options",
        ".opt", ".temp", ".width", ".ic", ".nodeset", ".csparam"};
    return std::find_if(std::begin(skipped), std::end(skipped),
                        [&](const char* s) { return command == s; }) != std::end(skipped);
}

// On a token without "=", keyOf gives the whole text in lower case and valueOf the whole text,
// because npos + 1 wraps to 0. Callers that need a real key therefore test isKeyed as well. With
// several signs the first one splits: "a=b=c" has the key "a" and the value "b=c".
bool isKeyed(const Token& t) { return t.text.find('=') != std::string::npos; }

std::string keyOf(const Token& t) { return lowerCase(t.text.substr(0, t.text.find('='))); }

Token valueOf(const Token& t) { return {t.text.substr(t.text.find('=') + 1), t.line}; }

// Where an element is expanded: the parameters in scope, the instance path
// ("X1.X2", empty at the top) and what the ports of the subcircuit connect.
struct Expansion {
    // The scope that number() evaluates in. For an instance it stays null until the instance's own
    // values are evaluated, because those belong to the caller's scope.
    const ParameterScope* scope = nullptr;
    std::string path;
    // Lower-case port name to a node name already resolved in the outer expansion. One lookup is
    // therefore enough at any depth; nodeName never has to walk outward.
    std::map<std::string, std::string> ports;
    std::string where;  // " (in X1)" for messages, empty at the top
    int depth = 0;
    const Subcircuit* sub = nullptr;    // the subcircuit expanded here
    // Points to the caller's stack frame, which lives as long as the inner expansion does.
    // instance() follows this chain to find a subcircuit that is being expanded inside itself.
    const Expansion* outer = nullptr;   // the expansion it stands in
};

class Parser {
public:
    Parser(const std::string& label, fs::path folder) : label_(label), folder_(std::move(folder)) {}

    Netlist run(std::string_view text) {
        Netlist net;
        net.fileLabel = label_;
        const std::vector<std::string> lines = splitLines(text);
        if (lines.empty()) failNetlist(label_, 0, "the netlist is empty (line 1 is its title)");
        if (lines.size() > kMaximumLines)
            failNetlist(label_, 0, "the netlist has " + std::to_string(lines.size()) + " lines; at most " +
                                       std::to_string(kMaximumLines) + " are read");
        net.title = trim(lines[0]);
        if (firstStrayControl(net.title) != std::string::npos)
            failNetlist(label_, 1, "the title \"" + shortItem(net.title) + "\" holds a control character");
        net.lastLine = static_cast<int>(lines.size());
        // The label is stored first because statements take its address. The top file also enters
        // the list of files being included, so an included file that includes the netlist again is
        // caught at that point.
        const std::string* top = &files_.emplace_back(label_);
        std::error_code ec;
        including_.push_back(fs::weakly_canonical(folder_ / fs::path(label_).filename(), ec));
        std::vector<Statement> statements;
        // Collecting starts at index 1 because the first line is the title, whatever it holds.
        // lastLine was preset to the line count and is overwritten if an .end is met.
        collect(lines, 1, top, folder_, statements, net.lastLine, 0);
        // The included paths are complete after collect(), as the later passes read no files.
        net.files = std::move(paths_);

        std::vector<Statement> body;
        // Definitions are all registered before anything is expanded, so an X line may stand above
        // the .subckt it calls.
        structure(statements, body, net);
        ParameterScope global;
        Expansion at;
        // at.scope and the scope passed to expand() must be the same object: parameters() writes
        // through one and number() reads through the other. If they differed, a .param would be
        // stored where later values do not look.
        at.scope = &global;
        expand(body, global, at, net.elements);
        resolveReferences(net.elements);
        return net;
    }

private:
    [[noreturn]] void fail(const std::string& file, int line, const std::string& what) const {
        failNetlist(file, line, what);
    }
    // The instance is named on the first line, so that the caret line under
    // an expression holds the caret alone.
    [[noreturn]] void fail(const Statement& st, int line, const std::string& what, const Expansion& at) const {
        // A message with an expression has several lines. For "bad\n  {x+}\n  ^" the instance text
        // goes in before the first break, which leaves the columns of the expression and its caret
        // aligned.
        const size_t end = what.find('\n');
        if (end == std::string::npos) failNetlist(*st.file, line, what + at.where);
        failNetlist(*st.file, line, what.substr(0, end) + at.where + what.substr(end));
    }

    // The statements of `lines` from index `first` on, with the lines of
    // included files in their place. `lastLine` receives the line of .end.
    void collect(const std::vector<std::string>& lines, size_t first, const std::string* file,
                 const fs::path& folder, std::vector<Statement>& out, int& lastLine, int depth) {
        // Local to this call, so a .control block that an included file leaves open ends with that
        // file and does not hide the lines after the .include.
        bool inControl = false;
        // Adds the full length of the file before any line is handled. include() compares against
        // this total before it descends, so the limit also holds for files included repeatedly.
        linesRead_ += lines.size();
        for (size_t i = first; i < lines.size(); ++i) {
            const int lineNo = static_cast<int>(i) + 1;
            // The comment is removed before the control character check, so such a character
            // inside a comment is accepted. Within a .control block the check still applies, since
            // it comes before the block's lines are skipped.
            const std::string body = trim(stripComment(lines[i]));
            if (body.empty() || body[0] == '*') continue;
            if (const size_t at = firstStrayControl(body); at != std::string::npos) {
                fail(*file, lineNo, "a control character (" + printableText(body.substr(at, 1)) + ") in \"" +
                                        shortItem(body) + "\": names and values are printable text");
            }
            std::vector<Token> tokens = tokenize(body, lineNo);
            // A line holding nothing but commas has a body and yet no tokens; without this test
            // tokens.front() would be read from an empty vector.
            if (tokens.empty()) continue;
            const std::string command = lowerCase(tokens.front().text);
            if (inControl) {
                if (command == ".endc") inControl = false;
                continue;
            }
            if (command == ".control") {
                inControl = true;
                continue;
            }
            // Ends this file alone. In an included file the line number goes to a variable that
            // include() discards, and reading resumes after the .include line.
            if (command == ".end") {
                lastLine = lineNo;
                return;
            }
            if (command == ".include" || command == ".inc") {
                include(tokens, lineNo, file, folder, out, depth);
                continue;
            }
            if (body[0] == '+') {
                // The pointers are compared, not the names: each inclusion has its own label
                // object, so a "+" line cannot extend a statement of another file, nor of an
                // earlier inclusion of the same file.
                if (out.empty() || out.back().file != file) {
                    fail(*file, lineNo, "a continuation line (+) with no statement before it");
                }
                // "+ 4.7k" arrives as "+" and "4.7k", and "+4.7k" as one token. Removing the sign
                // leaves an empty first token in the former case, which is dropped because other
                // code reads text[0].
                tokens.front().text.erase(0, 1);
                if (tokens.front().text.empty()) tokens.erase(tokens.begin());
                auto& into = out.back().tokens;
                into.insert(into.end(), tokens.begin(), tokens.end());
                continue;
            }
            // Commands that will be skipped, such as .tran, are stored too and dropped later in
            // structure(). Their continuation lines thus attach to them; dropping them here would
            // hang those lines on the element before.
            out.push_back({std::move(tokens), lineNo, file});
        }
    }

    void include(const std::vector<Token>& tokens, int lineNo, const std::string* file,
                 const fs::path& folder, std::vector<Statement>& out, int depth) {
        // The tokenizer groups single quotes but not double ones, so a file name with blanks must
        // stand in single quotes to arrive as one token.
        if (tokens.size() != 2) fail(*file, lineNo, ".include takes one file name");
        std::string name = tokens[1].text;
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
            name = name.substr(1, name.size() - 2);
        // The name is relative to the folder of the including file, not to the top netlist. An
        // absolute name replaces the folder, as operator/ does for paths.
        const fs::path path = folder / name;
        const std::string label = (fs::path(*file).parent_path() / name).lexically_normal().string();
        // A file included again is read once (a netlist may include a
        // library many times over).
        auto cached = read_.find(path);
        if (cached == read_.end()) {
            std::string why;
            const auto bytes = readRegularFile(path, &why);
            if (!bytes) fail(*file, lineNo, "the included file " + label + " cannot be read: " + why);
            std::error_code ec;
            cached = read_.emplace(path, ReadFile{fs::weakly_canonical(path, ec), splitLines(*bytes)}).first;
            paths_.push_back(path);
        }
        // These references stay valid while collect() below adds further files to read_, because
        // inserting into a std::map does not move its nodes.
        const fs::path& canonical = cached->second.canonical;
        const std::vector<std::string>& lines = cached->second.lines;
        // Canonical paths are compared so that "a.lib" and "./a.lib" count as one file. including_
        // holds just the open chain, so two .include lines for the same file one after the other
        // are accepted, while a loop is refused.
        if (std::find(including_.begin(), including_.end(), canonical) != including_.end())
            fail(*file, lineNo, "the file " + label + " includes itself");
        if (depth >= kMaxNesting)
            fail(*file, lineNo, "the file " + label + " is included " + std::to_string(kMaxNesting) + " files deep");
        // Tested before descending. With 60000 lines read so far, a file of 50000 is refused even
        // if it comes from the cache, since 110000 passes the limit of 100000.
        if (linesRead_ + lines.size() > kMaximumLines) {
            fail(*file, lineNo, "with the included file " + label + " the netlist passes " +
                                    std::to_string(kMaximumLines) +
                                    " lines (counted with every included file each time it is included)");
        }
        // A fresh label for each inclusion, even of a cached file; the continuation check in
        // collect() depends on the distinct address.
        const std::string* included = &files_.emplace_back(label);
        including_.push_back(canonical);
        int ignored = 0;
        collect(lines, 0, included, path.parent_path(), out, ignored, depth + 1);
        including_.pop_back();
    }

    // Sorts the statements into the top-level body and the subcircuit
    // definitions; the title and skipped commands are handled here.
    void structure(const std::vector<Statement>& statements, std::vector<Statement>& top, Netlist& net) {
        // The definitions not yet closed, innermost last. The raw pointers stay good because
        // subcircuits_ owns the objects through unique_ptr, whose targets do not move when the map
        // grows.
        std::vector<Subcircuit*> open;
        for (const Statement& st : statements) {
            const std::string first = lowerCase(st.tokens.front().text);
            // Where the statement lands: the innermost open definition, or the top level if there
            // is none. A .subckt nested in another is registered in the same map as the outer one,
            // so its name can be used from anywhere in the netlist.
            std::vector<Statement>& body = open.empty() ? top : open.back()->body;
            if (first == ".subckt") {
                open.push_back(define(st));
                continue;
            }
            if (first == ".ends") {
                if (open.empty()) fail(*st.file, st.line, ".ends without a .subckt before it");
                if (st.tokens.size() > 1 && lowerCase(st.tokens[1].text) != lowerCase(open.back()->name)) {
                    fail(*st.file, st.line, ".ends " + st.tokens[1].text + " closes the subcircuit " +
                                                open.back()->name + " (line " +
                                                std::to_string(open.back()->header.line) + ")");
                }
                open.pop_back();
                continue;
            }
            if (first == ".title") {
                std::string title;
                for (size_t i = 1; i < st.tokens.size(); ++i) {
                    if (!title.empty()) title += ' ';
                    title += st.tokens[i].text;
                }
                net.title = title;
                continue;
            }
            // .param passes through into the body where it stands, since its scope is that body's.
            // Other dot commands are either dropped or refused, so expand() meets just .param
            // lines, instances and elements.
            if (first[0] == '.' && first != ".param") {
                if (isSkippedCommand(first)) continue;
                if (first == ".lib") {
                    fail(*st.file, st.line,
                         "the command .lib is not supported: .include the library file (its "
                         ".subckt definitions are read; .lib sections are not)");
                }
                fail(*st.file, st.line,
                     "the command " + st.tokens.front().text +
                         " is not supported: the importer reads R, C, L, K, V, I, E, G, F, H and O "
                         "elements, .param, .subckt with X instances and .include");
            }
            body.push_back(st);
        }
        // The innermost open definition is the one named, since it is the one the next .ends would
        // have closed.
        if (!open.empty()) {
            fail(*open.back()->header.file, open.back()->header.line,
                 "the subcircuit " + open.back()->name + " has no .ends");
        }
    }

    Subcircuit* define(const Statement& st) {
        const auto& t = st.tokens;
        if (t.size() < 2) fail(*st.file, st.line, ".subckt needs a name and its ports");
        auto sub = std::make_unique<Subcircuit>();
        sub->name = t[1].text;
        sub->header = st;
        for (size_t i = 2; i < t.size(); ++i) {
            if (lowerCase(t[i].text) == "params:") continue;
            if (isKeyed(t[i])) {
                sub->defaults.push_back(t[i]);
                continue;
            }
            // Ports are matched to an instance's nodes by position, so a plain word after the
            // first "p=value" is refused and not appended to the list.
            if (!sub->defaults.empty()) {
                fail(*st.file, t[i].line, "the port " + t[i].text + " of " + sub->name + " follows its parameters");
            }
            // A port named twice would join two nodes of every instance.
            if (std::find(sub->ports.begin(), sub->ports.end(), lowerCase(t[i].text)) != sub->ports.end())
                fail(*st.file, t[i].line, "the port " + t[i].text + " of " + sub->name + " is named twice");
            sub->ports.push_back(lowerCase(t[i].text));
        }
        // Lower case makes the names case-insensitive, as the lookup in instance() expects. The
        // earlier definition is looked up before the insertion, because the assignment below would
        // silently replace it, and statements may already sit in its body.
        const std::string key = lowerCase(sub->name);
        if (const auto it = subcircuits_.find(key); it != subcircuits_.end()) {
            fail(*st.file, st.line, "the subcircuit " + sub->name + " is defined a second time (first in " +
                                        *it->second->header.file + " line " +
                                        std::to_string(it->second->header.line) + ")");
        }
        // Taken before the move, after which `sub` is null.
        Subcircuit* raw = sub.get();
        subcircuits_[key] = std::move(sub);
        return raw;
    }

    // The elements of `body` in the scope and place `at`.
    void expand(const std::vector<Statement>& body, ParameterScope& scope, const Expansion& at,
                std::vector<NetlistElement>& out) {
        // The .param lines first, in their order, as SPICE reads them: a
        // value may use a parameter set further down.
        for (const Statement& st : body)
            if (lowerCase(st.tokens.front().text) == ".param") parameters(body, st, scope, at);
        // Second pass, with the parameters of this body all set. An X line calls instance(), which
        // comes back into expand() with the inner body and appends to the same `out`, so elements
        // come out in netlist order, depth first.
        for (const Statement& st : body) {
            const std::string first = lowerCase(st.tokens.front().text);
            if (first == ".param") continue;
            if (upperCase(first[0]) == 'X') {
                instance(st, at, out);
                continue;
            }
            countElement(out, st, at);
            out.push_back(element(st, at));
        }
    }

    // Refuses the element that would pass kMaximumElements.
    void countElement(const std::vector<NetlistElement>& out, const Statement& st, const Expansion& at) const {
        // Called before the element is appended, so a list of exactly 32767 elements is accepted
        // and the next one is refused.
        if (out.size() >= kMaximumElements) {
            fail(st, st.line,
                 "the flattened netlist passes " + std::to_string(kMaximumElements) +
                     " elements (the element table holds no more)",
                 at);
        }
    }

    void parameters(const std::vector<Statement>& body, const Statement& st, ParameterScope& scope,
                    const Expansion& at) {
        if (st.tokens.size() < 2) fail(st, st.line, ".param needs name=value", at);
        for (size_t i = 1; i < st.tokens.size(); ++i) {
            const Token& t = st.tokens[i];
            if (!isKeyed(t) || keyOf(t).empty()) {
                fail(st, t.line, "\"" + t.text + "\" in .param is not name=value", at);
            }
            // The cycle check must come before number(), which would report such a parameter as
            // unknown. Values are stored at once, so a later assignment sees the earlier ones: in
            // ".param a=1 a={a}" the second finds a already set, and no cycle is reported.
            refuseCycle(body, keyOf(t), valueOf(t), scope, st, at);
            scope.values[keyOf(t)] = number(valueOf(t), st, at, "parameter " + keyOf(t), "", true);
        }
    }

    // A parameter whose value needs one not yet set that leads back to it
    // (a={b} b={a}) is refused as a cycle rather than as unknown: the chain
    // of first unknown names is followed through this body's .param lines.
    void refuseCycle(const std::vector<Statement>& body, const std::string& name, const Token& value,
                     const ParameterScope& scope, const Statement& st, const Expansion& at) {
        const std::string prefix = "unknown parameter ";
        // Reads the name out of the error text, so `prefix` must match the wording of
        // evaluateExpression. Other errors, and values that evaluate, give an empty string, which
        // ends the search and leaves the report to number().
        auto firstUnknown = [&](const Token& v) -> std::string {
            SpiceExpressionError error;
            if (evaluateExpression(expressionBody(v.text), scope, &error) || error.what.rfind(prefix, 0) != 0) return "";
            return error.what.substr(prefix.size());
        };
        // Finds the first .param assignment of this body to the key, or nothing if the name is not
        // set here. `key` must be in lower case, as keyOf returns it.
        auto valueOfParameter = [&](const std::string& key) -> std::optional<Token> {
            for (const Statement& other : body)
                if (lowerCase(other.tokens.front().text) == ".param")
                    for (size_t i = 1; i < other.tokens.size(); ++i)
                        if (isKeyed(other.tokens[i]) && keyOf(other.tokens[i]) == key) return valueOf(other.tokens[i]);
            return std::nullopt;
        };
        std::vector<std::string> chain{name};
        std::string next = firstUnknown(value);
        // For a={b} b={a}, starting at a: the first unknown is b, whose value {a} needs a, which
        // is not yet set. The chain is then a, b and `next` equals `name`, so the cycle is
        // reported. If c={a} comes before those two, the chain c, a, b returns to a and not to c;
        // the function returns and number() reports the unknown name.
        while (!next.empty() && next != name && chain.size() <= body.size() + 1) {
            if (std::find(chain.begin(), chain.end(), next) != chain.end()) return;  // a cycle not through `name`
            const std::optional<Token> v = valueOfParameter(next);
            if (!v) return;
            chain.push_back(next);
            next = firstUnknown(*v);
        }
        if (next != name) return;
        std::string names = chain[0];
        // The last name is joined with "and", the others with commas: a chain of three reads "a, b
        // and c".
        for (size_t i = 1; i < chain.size(); ++i) names += (i + 1 == chain.size() ? " and " : ", ") + chain[i];
        fail(st, value.line,
             chain.size() == 1 ? "the parameter " + name + " refers to itself"
                               : "the parameters " + names + " refer to each other (a cycle has no value)",
             at);
    }

    // A value: a SPICE number, or an expression in braces or quotes (a bare
    // expression too where `bare` allows it, as on .param lines). Messages
    // say "the <what> "<text>" of <owner>".
    double number(const Token& tok, const Statement& st, const Expansion& at, const std::string& what,
                  const std::string& owner = "", bool bare = false) {
        const std::string of = owner.empty() ? "" : " of " + owner;
        bool braced = false;
        // `body` is a view, so the token must live until the end of the call; temporaries from
        // valueOf() passed as the argument do.
        const std::string_view body = expressionBody(tok.text, &braced);
        if (!braced) {
            // A plain number is tried before a bare expression, so "4.7k" is read with its suffix.
            // Without braces or quotes, and with `bare` false, a token that is no number fails
            // here and is not tried as an expression.
            if (const auto v = parseSpiceValue(tok.text)) return *v;
            if (!bare) {
                fail(st, tok.line,
                     "the " + what + " \"" + tok.text + "\"" + of +
                         " does not parse as a number (write for example 4.7k, 10n, 1e-9, or {expression})",
                     at);
            }
        }
        SpiceExpressionError error;
        const auto v = evaluateExpression(body, *at.scope, &error);
        if (!v) {
            size_t column = 0;
            // textAroundPlace also sets `column`, the offset of the error within the excerpt, so
            // it has to run before the caret line is built. Both lines are indented by two blanks
            // to keep the caret under its place.
            const std::string shown = textAroundPlace(body, error.position, 100, column);
            fail(st, tok.line,
                 "the " + what + " " + shortItem(tok.text) + of + ": " + error.what + "\n  " + shown + "\n  " +
                     std::string(column, ' ') + "^",
                 at);
        }
        return *v;
    }

    // The same reading as number() without `bare`, but it answers false where number() would
    // throw. source() uses it to look ahead at optional values. An expression that fails to
    // evaluate counts as no value.
    bool isValue(const Token& tok, const Expansion& at) const {
        bool braced = false;
        const std::string_view body = expressionBody(tok.text, &braced);
        if (!braced) return parseSpiceValue(tok.text).has_value();
        return evaluateExpression(body, *at.scope).has_value();
    }

    std::string nodeName(const std::string& written, const Expansion& at) const {
        // The reference node is tested first, so "0" and "gnd" mean the same node at any depth and
        // never get an instance prefix. Otherwise a port gives the outer node, and an inner node
        // gets the path: "mid" in X1.X2 becomes "x1.x2.mid", distinct for each instance.
        const std::string n = lowerCase(written);
        if (n == "0" || n == "gnd") return kReferenceNode;
        if (at.path.empty()) return n;
        if (const auto it = at.ports.find(n); it != at.ports.end()) return it->second;
        return lowerCase(at.path) + "." + n;
    }

    // "r1" inside X1.X2 becomes "R.X1.X2.R1": the kind letter stays in front and the path keeps
    // copies apart. References in F, H and K elements go through the same function, so they look
    // for their target within their own instance.
    std::string elementName(const std::string& written, const Expansion& at) const {
        const std::string n = upperCase(written);
        if (at.path.empty() || n.empty()) return n;
        return std::string(1, n[0]) + "." + at.path + "." + n;
    }

    static std::string usage(char letter) {
        switch (letter) {
            case 'R': return "; write R<name> <node> <node> <ohms>";
            case 'C': return "; write C<name> <node> <node> <farads>";
            case 'L': return "; write L<name> <node> <node> <henries>";
            case 'K': return "; write K<name> L<name> L<name> <coupling 0 ... 1>";
            case 'V': return "; write V<name> <+node> <-node> [AC 1]";
            case 'I': return "; write I<name> <+node> <-node> [AC 1]";
            case 'E': return "; write E<name> <+node> <-node> <+control> <-control> <gain>";
            case 'G': return "; write G<name> <+node> <-node> <+control> <-control> <siemens>";
            case 'F': return "; write F<name> <+node> <-node> V<name> <gain>";
            case 'H': return "; write H<name> <+node> <-node> V<name> <ohms>";
            case 'X': return "; write X<name> <nodes ...> <subcircuit> [name=value ...]";
            default: return "; write O<name> <+input> <-input> <output> [IDEAL]";
        }
    }

    // Appends one node and its line, so nodes and nodeLines stay parallel. The calls for one
    // element must follow the terminal order, because later code tells the nodes apart by
    // position. `role` and `letter` serve the messages.
    void node(const Statement& st, size_t index, NetlistElement& el, const char* role, char letter,
              const Expansion& at) {
        const auto& t = st.tokens;
        if (index >= t.size()) fail(st, t.back().line, el.name + " has no " + role + usage(letter), at);
        const Token& tok = t[index];
        // These tokens point to a missing node, as in "R1 a r=4.7k", where the value would
        // otherwise be taken for the second node.
        if (tok.text == "(" || tok.text == ")" || isKeyed(tok) || tok.text[0] == '{') {
            fail(st, tok.line,
                 "\"" + tok.text + "\" is not a node name (" + el.name + ", its " + role + ")" + usage(letter), at);
        }
        el.nodes.push_back(nodeName(tok.text, at));
        el.nodeLines.push_back(tok.line);
    }

    NetlistElement element(const Statement& st, const Expansion& at) {
        const auto& t = st.tokens;
        NetlistElement el;
        el.line = st.line;
        // Copied, not referenced: the element outlives the parser that owns the label.
        el.file = *st.file;
        el.instance = at.path;
        el.name = elementName(t[0].text, at);
        const char letter = upperCase(t[0].text[0]);
        // Null for an unknown letter, which the switch maps to StampRule::none and so to the
        // error. An element returned from here therefore has a kind, and resolveReferences()
        // dereferences it without a test.
        el.kind = findNetlistKind(letter);
        switch (el.kind ? el.kind->stamp : StampRule::none) {
            case StampRule::resistor:
            case StampRule::capacitor:
            case StampRule::inductor: twoTerminal(st, el, letter, at); break;
            case StampRule::voltageSource:
            case StampRule::currentSource: source(st, el, letter, at); break;
            case StampRule::vcvs:
            case StampRule::vccs: voltageControlled(st, el, letter, at); break;
            case StampRule::cccs:
            case StampRule::ccvs: currentControlled(st, el, letter, at); break;
            case StampRule::coupling: coupling(st, el, at); break;
            case StampRule::nullor: amplifier(st, el, at); break;
            default:
                fail(st, st.line,
                     "unknown element " + t[0].text +
                         ": the importer knows R, C, L, K, V and I (sources), E, G, F and H (controlled "
                         "sources), X (subcircuit instances) and O (ideal amplifier: O<name> <+in> <-in> <out>)",
                     at);
        }
        return el;
    }

    // What follows the value must be nothing (or an initial condition of
    // a C or L, which belongs to a transient analysis only).
    void nothingAfter(const Statement& st, size_t from, const NetlistElement& el, char letter,
                      const Expansion& at) {
        const auto& t = st.tokens;
        for (size_t i = from; i < t.size(); ++i) {
            // The initial condition is evaluated so that a malformed one is still reported; its
            // value is then dropped.
            if ((letter == 'C' || letter == 'L') && keyOf(t[i]) == "ic" && isKeyed(t[i])) {
                number(valueOf(t[i]), st, at, "initial condition", el.name);
                continue;
            }
            fail(st, t[i].line,
                 "\"" + t[i].text + "\" after the value of " + el.name + " is not understood" + usage(letter), at);
        }
    }

    void elementValue(const Statement& st, size_t index, NetlistElement& el, char letter,
                      const Expansion& at, const char* what = "value") {
        const auto& t = st.tokens;
        if (index >= t.size()) fail(st, t.back().line, el.name + " has no " + what + usage(letter), at);
        // The value, plain or as "r=4.7k" / "value=4.7k".
        Token value = t[index];
        // "r=4.7k" on a resistor has the key "r", equal to the element letter, and is cut to
        // "4.7k". Another key leaves the token whole for number() to judge. The test for "=" is
        // needed too, since keyOf of a plain token "r" is also "r".
        const std::string key = keyOf(value);
        if (isKeyed(value) && (key == std::string(1, lowerCase(letter)) || key == "value")) {
            value = valueOf(value);
        }
        el.value = number(value, st, at, what, el.name);
        // The line of the value itself, which differs from el.line when the value stands on a
        // continuation line.
        el.valueLine = value.line;
    }

    void twoTerminal(const Statement& st, NetlistElement& el, char letter, const Expansion& at) {
        node(st, 1, el, "first node", letter, at);
        node(st, 2, el, "second node", letter, at);
        elementValue(st, 3, el, letter, at);
        nothingAfter(st, 4, el, letter, at);
    }

    void voltageControlled(const Statement& st, NetlistElement& el, char letter, const Expansion& at) {
        node(st, 1, el, "+ node", letter, at);
        node(st, 2, el, "- node", letter, at);
        // Checked before the control nodes are read, because "poly" would pass node() as a name.
        // "E1 out 0 POLY(1) ..." has "POLY" as token 3, and "E1 out 0 VALUE={...}" a keyed one;
        // both get the message about the linear source.
        if (st.tokens.size() > 3 && (isKeyed(st.tokens[3]) || lowerCase(st.tokens[3].text) == "poly")) {
            fail(st, st.tokens[3].line,
                 "\"" + st.tokens[3].text + "\" in " + el.name +
                     ": only the linear controlled source is known" + usage(letter), at);
        }
        node(st, 3, el, "+ control node", letter, at);
        node(st, 4, el, "- control node", letter, at);
        elementValue(st, 5, el, letter, at, letter == 'E' ? "gain" : "transconductance");
        nothingAfter(st, 6, el, letter, at);
    }

    void currentControlled(const Statement& st, NetlistElement& el, char letter, const Expansion& at) {
        node(st, 1, el, "+ node", letter, at);
        node(st, 2, el, "- node", letter, at);
        const auto& t = st.tokens;
        if (t.size() < 4 || upperCase(t[3].text[0]) != 'V' || isKeyed(t[3])) {
            fail(st, t.size() < 4 ? t.back().line : t[3].line,
                 el.name + " needs the V element whose current controls it" + usage(letter), at);
        }
        // The name of the controlling source in flattened form. Whether it exists is settled in
        // resolveReferences(), as the V element may stand further down.
        el.code = elementName(t[3].text, at);
        el.valueLine = t[3].line;
        elementValue(st, 4, el, letter, at, letter == 'F' ? "gain" : "transresistance");
        nothingAfter(st, 5, el, letter, at);
    }

    void coupling(const Statement& st, NetlistElement& el, const Expansion& at) {
        const auto& t = st.tokens;
        for (size_t i : {size_t{1}, size_t{2}}) {
            if (i >= t.size() || upperCase(t[i].text[0]) != 'L' || isKeyed(t[i]))
                fail(st, i < t.size() ? t[i].line : t.back().line, el.name + " couples two inductors" + usage('K'), at);
        }
        // Both inductor names share `code`, parted by a blank, and resolveReferences() splits them
        // there. The element has no nodes until then, because its inductors may follow it in the
        // netlist.
        el.code = elementName(t[1].text, at) + " " + elementName(t[2].text, at);
        elementValue(st, 3, el, 'K', at, "coupling");
        // Written as a negated range so that a NaN, which fails every comparison, is refused too.
        // -0.5 and 1 are accepted; 0 and 1.2 are not.
        if (!(std::fabs(el.value) > 0 && std::fabs(el.value) <= 1))
            fail(st, el.valueLine, "the coupling of " + el.name + " must lie in 0 < |k| <= 1", at);
        nothingAfter(st, 4, el, 'K', at);
    }

    void source(const Statement& st, NetlistElement& el, char letter, const Expansion& at) {
        const auto& t = st.tokens;
        node(st, 1, el, "+ node", letter, at);
        node(st, 2, el, "- node", letter, at);
        el.value = 0;
        el.valueLine = st.line;
        static const char* const functions[] = {"sin", "pulse", "pwl", "exp", "sffm", "am"};
        // Walks the specification after the nodes. For "V1 in 0 DC 5 AC 2 90 SIN(0 1 1k)", DC
        // takes index 3 and skips the 5, AC stores the magnitude 2 and skips the phase 90, and SIN
        // is passed over up to its bracket. What remains in the element is hasAc and acMagnitude;
        // value stays 0.
        size_t i = 3;
        // Includes the bounds test, so the optional values after DC and AC may be missing at the
        // end of the line. "AC" alone leaves the magnitude at 1.
        auto isNumber = [&](size_t k) { return k < t.size() && isValue(t[k], at); };
        while (i < t.size()) {
            const std::string word = lowerCase(t[i].text);
            if (word == "dc") {
                ++i;
                if (isNumber(i)) ++i;
            } else if (word == "ac") {
                el.hasAc = true;
                el.acMagnitude = 1;
                ++i;
                if (isNumber(i)) el.acMagnitude = number(t[i++], st, at, "AC magnitude", el.name);
                if (isNumber(i)) ++i;  // phase
            } else if (isNumber(i) && i == 3) {
                ++i;  // a DC value without the word
            } else if (std::find(std::begin(functions), std::end(functions), word) != std::end(functions) &&
                       i + 1 < t.size() && t[i + 1].text == "(") {
                // A transient waveform: skipped to its closing bracket.
                size_t k = i + 2;
                while (k < t.size() && t[k].text != ")") ++k;
                // A bracket closed on a continuation line is found, since those tokens are already
                // part of the statement.
                if (k >= t.size()) fail(st, t[i].line, "the " + t[i].text + "( of " + el.name + " has no closing bracket", at);
                i = k + 1;
            } else {
                fail(st, t[i].line, "\"" + t[i].text + "\" in the source " + el.name + " is not understood" + usage(letter), at);
            }
        }
    }

    void amplifier(const Statement& st, NetlistElement& el, const Expansion& at) {
        const auto& t = st.tokens;
        node(st, 1, el, "+ input", 'O', at);
        node(st, 2, el, "- input", 'O', at);
        node(st, 3, el, "output", 'O', at);
        el.value = 0;
        el.valueLine = st.line;
        // The marker also set on the ideal amplifiers that instance() makes from a subcircuit, so
        // both forms give the same kind of element.
        el.code = "IDEAL";
        if (t.size() > 4 && lowerCase(t[4].text) != "ideal") {
            fail(st, t[4].line,
                 "\"" + t[4].text + "\" after the nodes of " + el.name +
                     ": only the ideal amplifier is known (O<name> <+in> <-in> <out> [IDEAL]; "
                     "a model amplifier is a subcircuit, as OPAMP_1P of opamp.lib)", at);
        }
        if (t.size() > 5) fail(st, t[5].line, "\"" + t[5].text + "\" after " + el.name + " is not understood (O<name> <+in> <-in> <out> [IDEAL])", at);
    }

    // True when `sub` is the ideal amplifier of opamp.lib: OPAMP_IDEAL with
    // ports (inp, inn, out) and one voltage amplifier E out 0 inp inn.
    static bool isIdealAmplifier(const Subcircuit& sub) {
        // The single body statement is compared token by token with "E out 0 inp inn gain", the
        // ports being matched by position and not by their names. The gain, token 5, is not
        // compared, so its value plays no part in the choice.
        if (upperCase(sub.name) != "OPAMP_IDEAL" || sub.ports.size() != 3 || sub.body.size() != 1) return false;
        const auto& t = sub.body[0].tokens;
        if (t.size() != 6 || upperCase(t[0].text[0]) != 'E') return false;
        const std::string ground = lowerCase(t[2].text);
        return lowerCase(t[1].text) == sub.ports[2] && (ground == "0" || ground == "gnd") &&
               lowerCase(t[3].text) == sub.ports[0] && lowerCase(t[4].text) == sub.ports[1];
    }

    void instance(const Statement& st, const Expansion& at, std::vector<NetlistElement>& out) {
        const auto& t = st.tokens;
        const std::string name = upperCase(t[0].text);
        // Nodes, then the subcircuit name, then parameters.
        std::vector<Token> words;
        std::vector<Token> assigned;
        // For "X1 a b FILTER r=1k" the plain words are a, b and FILTER. The last one is the
        // subcircuit and the rest are nodes, so the port count can be checked only after the
        // definition is found.
        for (size_t i = 1; i < t.size(); ++i) {
            if (lowerCase(t[i].text) == "params:") continue;
            if (isKeyed(t[i])) assigned.push_back(t[i]);
            else if (!assigned.empty()) fail(st, t[i].line, "\"" + t[i].text + "\" after the parameters of " + name + usage('X'), at);
            else words.push_back(t[i]);
        }
        if (words.empty()) fail(st, st.line, name + " names no subcircuit" + usage('X'), at);
        // A copy, because pop_back() on the next line destroys the word it came from.
        const Token subName = words.back();
        words.pop_back();
        const auto found = subcircuits_.find(lowerCase(subName.text));
        if (found == subcircuits_.end()) {
            std::string known;
            for (const auto& [key, sub] : subcircuits_) known += (known.empty() ? "" : ", ") + sub->name;
            fail(st, subName.line,
                 "unknown subcircuit " + subName.text + " in " + name +
                     (known.empty() ? " (no .subckt is defined; .include its library)" : " (defined: " + known + ")"),
                 at);
        }
        const Subcircuit& sub = *found->second;
        if (words.size() != sub.ports.size()) {
            fail(st, st.line,
                 name + " connects " + std::to_string(words.size()) + " nodes, the subcircuit " + sub.name + " has " +
                     std::to_string(sub.ports.size()) + " ports",
                 at);
        }
        // Instances are counted apart from elements: a subcircuit whose body yields no elements
        // would never reach the element limit, however many copies are made.
        if (++instancesMade_ > kMaximumElements) {
            fail(st, st.line,
                 name + ": the flattened netlist passes " + std::to_string(kMaximumElements) +
                     " subcircuit instances",
                 at);
        }
        // Walks outward from the place of this instance and compares definitions by address. If A
        // calls B and B calls A, the second A finds the first two steps out. Two instances of B
        // side by side in A are no match, as neither is in the other's chain.
        for (const Expansion* e = &at; e; e = e->outer) {
            if (e->sub == &sub) fail(st, st.line, name + ": the subcircuit " + sub.name + " contains itself", at);
        }
        if (at.depth >= kMaxNesting) {
            fail(st, st.line, name + ": subcircuits nested more than " + std::to_string(kMaxNesting) + " deep", at);
        }

        Expansion inner;
        inner.path = at.path.empty() ? name : at.path + "." + name;
        inner.where = " (in " + inner.path + ", " + *st.file + " line " + std::to_string(st.line) + ")";
        inner.depth = at.depth + 1;
        inner.sub = &sub;
        inner.outer = &at;
        // The nodes are resolved at the caller's place `at`, not in `inner`: an instance X2 inside
        // X1 that connects "mid" gets "x1.mid".
        for (size_t k = 0; k < sub.ports.size(); ++k) inner.ports[sub.ports[k]] = nodeName(words[k].text, at);

        if (isIdealAmplifier(sub)) {
            NetlistElement el;
            // The amplifier replaces the whole body, so it is named after the instance: X1 gives
            // "O.X1". It connects the ports in the order + input, - input, output, the same order
            // amplifier() reads.
            el.name = "O." + inner.path;
            el.kind = findNetlistKind('O');
            for (size_t k = 0; k < 3; ++k) {
                el.nodes.push_back(inner.ports[sub.ports[k]]);
                el.nodeLines.push_back(words[k].line);
            }
            el.code = "IDEAL";
            el.line = el.valueLine = st.line;
            el.file = *st.file;
            el.instance = at.path;
            countElement(out, st, at);
            out.push_back(std::move(el));
            return;
        }

        // The instance's values, evaluated where the instance stands, then
        // the defaults of the definition for what it does not set.
        auto scope = std::make_unique<ParameterScope>();
        scope->parent = at.scope;
        std::set<std::string> known;
        for (const Token& d : sub.defaults) known.insert(keyOf(d));
        for (const Token& a : assigned) {
            if (!known.count(keyOf(a))) {
                fail(st, a.line, "the subcircuit " + sub.name + " has no parameter " + keyOf(a) + " (" + name + ")", at);
            }
            // Evaluated in `at`, so "r={r}" on an instance line passes the caller's r to the
            // subcircuit's parameter of the same name and does not refer to itself.
            scope->values[keyOf(a)] = number(valueOf(a), st, at, "parameter " + keyOf(a), name, true);
        }
        // From here on `inner` can evaluate. The instance's values are in place by now, so a
        // default may build on them: with the header "r=1k c={1/r}" and an instance giving r=2k, c
        // becomes 1/2000 = 0.0005. Defaults are worked out in header order.
        inner.scope = scope.get();
        for (const Token& d : sub.defaults) {
            if (scope->values.count(keyOf(d))) continue;
            scope->values[keyOf(d)] = number(valueOf(d), sub.header, inner, "parameter " + keyOf(d), sub.name, true);
        }
        // Moves the pointer, not the scope itself, so inner.scope still points at the object that
        // `kept` names, as expand() needs.
        ParameterScope& kept = *scopes_.emplace_back(std::move(scope));
        expand(sub.body, kept, inner, out);
    }

    // Element names are unique; F, H and K name elements that exist; K
    // takes the nodes of its two inductors.
    void resolveReferences(std::vector<NetlistElement>& elements) const {
        std::map<std::string, size_t> byName;
        for (size_t i = 0; i < elements.size(); ++i) {
            const NetlistElement& el = elements[i];
            // try_emplace leaves an existing entry alone, so the message can name the first use.
            // Element names are in upper case, which makes "r1" and "R1" a duplicate.
            const auto [it, added] = byName.try_emplace(el.name, i);
            if (!added) {
                const NetlistElement& other = elements[it->second];
                failNetlist(el.file, el.line,
                            "the element name " + el.name + " is used a second time (first " +
                                (other.file == el.file ? "on line " + std::to_string(other.line)
                                                       : "in " + other.file + " line " + std::to_string(other.line)) +
                                ")");
            }
        }
        // Null means either that the name is absent or that it belongs to another kind of element.
        // The pointers stay valid because the loop below changes elements in place and adds none.
        auto find = [&](const std::string& name, StampRule rule) -> const NetlistElement* {
            const auto it = byName.find(name);
            if (it == byName.end() || elements[it->second].kind->stamp != rule) return nullptr;
            return &elements[it->second];
        };
        for (NetlistElement& el : elements) {
            const StampRule rule = el.kind->stamp;
            if (rule == StampRule::cccs || rule == StampRule::ccvs) {
                if (!find(el.code, StampRule::voltageSource)) {
                    failNetlist(el.file, el.valueLine,
                                el.name + " is controlled by the current of " + el.code +
                                    ", which is no V element of the netlist" + (el.instance.empty() ? "" : " (in " + el.instance + ")"));
                }
            }
            if (rule == StampRule::coupling) {
                const std::string first = el.code.substr(0, el.code.find(' '));
                const std::string second = el.code.substr(el.code.find(' ') + 1);
                const NetlistElement* a = find(first, StampRule::inductor);
                const NetlistElement* b = find(second, StampRule::inductor);
                for (const auto& [name, l] : {std::pair{first, a}, std::pair{second, b}}) {
                    if (!l) failNetlist(el.file, el.line, el.name + " couples " + name + ", which is no inductor of the netlist");
                }
                if (a == b) failNetlist(el.file, el.line, el.name + " couples " + first + " with itself");
                // Nodes 0 and 1 are the first inductor's, 2 and 3 the second's, in the order the
                // names were written. The inductors themselves are not changed, so several K
                // elements may share one. The lines are the K element's own, since no node is
                // written there.
                el.nodes = {a->nodes[0], a->nodes[1], b->nodes[0], b->nodes[1]};
                el.nodeLines = {el.line, el.line, el.line, el.line};
            }
        }
    }

    std::string label_;
    fs::path folder_;
    // A deque because emplace_back leaves the addresses of the earlier labels unchanged; a vector
    // could move them and leave the statements with dangling pointers.
    std::deque<std::string> files_;  // labels of the files read; statements point here
    std::vector<fs::path> paths_;    // the included files
    std::vector<fs::path> including_;  // the files being included, outermost first
    size_t linesRead_ = 0;             // lines of every file read, each time
    struct ReadFile {
        fs::path canonical;
        std::vector<std::string> lines;
    };
    std::map<fs::path, ReadFile> read_;  // the included files by path, read once
    size_t instancesMade_ = 0;         // subcircuit instances expanded
    std::map<std::string, std::unique_ptr<Subcircuit>> subcircuits_;  // by lower-case name
    // Owns the scope of each expanded instance until the parser ends. The scopes point to their
    // callers' through `parent`, so none may go before those inside it.
    std::deque<std::unique_ptr<ParameterScope>> scopes_;
};

}  // namespace

// Does not return: each path throws. The text is cut at its line breaks and the pieces cleaned one
// by one, because printableText sees the breaks as part of the text otherwise. A line of 0 or less
// leaves out the line number.
void failNetlist(const std::string& fileLabel, int line, const std::string& whatRaw) {
    // Names and tokens quoted from the file may hold control characters;
    // a caret line under an expression keeps its line breaks.
    std::string what;
    size_t start = 0;
    for (;;) {
        const size_t end = whatRaw.find('\n', start);
        what += printableText(whatRaw.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        what += '\n';
        start = end + 1;
    }
    if (line > 0) throw NetlistError(fileLabel + " line " + std::to_string(line) + ": " + what);
    throw NetlistError(fileLabel + ": " + what);
}

// The line is passed separately, so a caller can name the line of a node or of the value and not
// just the element's first one.
std::string placeOf(const NetlistElement& element, int line) {
    std::string place = element.file + " line " + std::to_string(line);
    if (!element.instance.empty()) place += " (in " + element.instance + ")";
    return place;
}

// An empty folder means the current one. The label appears in messages, and its file name joined
// to the folder stands for the top file when include loops are looked for.
Netlist parseNetlist(std::string_view text, const std::string& fileLabel, const std::filesystem::path& folder) {
    return Parser(fileLabel, folder.empty() ? fs::path(".") : folder).run(text);
}

Netlist readNetlistFile(const std::filesystem::path& path) {
    std::string why;
    const auto bytes = readRegularFile(path, &why);
    if (!bytes) throw NetlistError("cannot read the netlist " + path.string() + ": " + why);
    fs::path folder = path.parent_path();
    Netlist net = parseNetlist(*bytes, path.string(), folder.empty() ? fs::path(".") : folder);
    // Puts the netlist itself ahead of the included files, which follow in the order they were
    // first read, each listed once.
    net.files.insert(net.files.begin(), path);
    return net;
}

}  // namespace koru
