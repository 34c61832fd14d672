// Random-key storms: each of the four programs run headless on a copy of an
// example folder with a random key script (arrows, PgUp/PgDn, Enter, Esc,
// F1, F2, letters, digits, typed values, keys pressed while busy), then the
// folder checked. A run is a finding when the program
//   - is ended by a signal or a sanitizer (any status but 0, or 1 with a
//     one-line message of its own), or runs past its time limit;
//   - leaves a data file that is not whole: every line ended by CR LF, and
//     DATAFILE.DAT, *_AC, CARD____.DAT, MATRIX.DAT, *.SNS and the graph
//     data files read back with the suite's own readers;
//   - leaves a temporary file behind, or changes KORU.PCW.
// Runs are seeded: run i of a storm with seed S uses seed S + i, so that
// `koru-storm --seed S+i --runs 1 --keep` repeats one of them exactly and
// keeps its folder and key script.
//
//   koru-storm --bin DIR --examples DIR [--runs N] [--seed S] [--jobs J]
//              [--timeout SECONDS] [--work DIR] [--keep] [--program NAME]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/data_items.h"
#include "common/number_scan.h"
#include "common/network_function.h"
#include "common/settings.h"
#include "platform/command_line.h"
#include "platform/video_mode.h"
#include "circuit/circuit_matrix.h"

extern char** environ;

namespace koru {
namespace {

namespace fs = std::filesystem;

struct Options {
    fs::path bin;
    fs::path examples;
    fs::path work = fs::temp_directory_path() / "koru-storm";
    int runs = 40;
    unsigned long seed = 1;
    int jobs = 4;
    double timeoutSeconds = 60;
    bool keep = false;
    std::string program;  // only this one, when given
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- the key scripts -------------------------------------------------------

// Typed values: numbers the forms take and refuse, names, empty lines.
const char* const kTyped[] = {"0.1", "100", "10", "2", "1000", "1E3", "-5", "0", ".5", "1D-2", "abc",
                              "200", "1200", "181", "3", "x", "FILTER", "K", "99999999", "1e39"};
const char* const kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The keys of a run, one token each.
std::vector<std::string> randomKeys(std::mt19937& gen) {
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    const int count = 100 + pick(400);
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
        std::string token;
        // Esc is rare: in a main menu it ends the program.
        const int r = pick(100);
        if (r < 28) {
            static const char* const arrows[] = {"Up", "Down", "Left", "Right"};
            token = arrows[pick(4)];
        } else if (r < 32) {
            // The letters the screens take as commands: [S]ave, [P]rint,
            // [L]oad, ...
            static const char* const commands[] = {"\"S\"", "\"P\"", "\"L\"", "\"s\"", "\"p\"", "\"l\""};
            token = commands[pick(6)];
        } else if (r < 38) {
            token = pick(2) ? "PgUp" : "PgDn";
        } else if (r < 59) {
            token = "Enter";
        } else if (r < 65) {
            token = "Esc";
        } else if (r < 67) {
            token = pick(2) ? "F1" : "F2";
        } else if (r < 79) {
            token = "\"" + std::string(1, kLetters[pick(52)]) + "\"";
        } else if (r < 84) {
            token = "\"" + std::to_string(pick(10)) + "\"";
        } else if (r < 94) {
            token = "\"" + std::string(kTyped[pick(std::size(kTyped))]) + "\"";
        } else if (r < 97) {
            static const char* const others[] = {"Space", "Backspace", "Tab", "Home", "End"};
            token = others[pick(5)];
        } else {
            // Pressed while the program is busy: reaches sweeps, pauses and
            // the launcher's animation too.
            static const char* const busy[] = {"~Esc", "~Enter", "~F2", "~Space", "~\"P\""};
            token = busy[pick(5)];
        }
        keys.push_back(token);
    }
    return keys;
}

// The script of keys[from ...] with a snap after each key, so that the
// screens in the dump tell how many keys the program took (a typed value
// is one token: its characters go in one after the other).
std::string scriptFrom(const std::vector<std::string>& keys, size_t from) {
    std::string script;
    for (size_t i = from; i < keys.size(); ++i) {
        script += keys[i];
        script += " snap";
        script += (i % 12 == 11) ? "\n" : " ";
    }
    return script;
}

// ---- the check of the folder ---------------------------------------------

void checkLines(const std::string& name, const std::string& bytes, std::vector<std::string>& problems) {
    if (bytes.empty()) {
        problems.push_back(name + ": empty");
        return;
    }
    size_t line = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
            problems.push_back(name + " line " + std::to_string(line) + ": ends with LF alone");
            return;
        }
        if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) {
            problems.push_back(name + " line " + std::to_string(line) + ": CR without LF");
            return;
        }
        if (bytes[i] == '\n') ++line;
    }
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        problems.push_back(name + ": the last line has no CR LF");
}

bool endsWithNoCase(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// Graph data: lines of numbers.
void readGraphData(const std::string& bytes, const std::string& name) {
    ItemReader r(bytes, name);
    while (!r.atEnd()) r.readSingle();
}

// The files of the folder after a run, against what was there before.
std::vector<std::string> checkFolder(const fs::path& dir, const std::map<std::string, std::string>& before) {
    std::vector<std::string> problems;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".storm", 0) == 0) continue;  // the run's own files
        if (!entry.is_regular_file()) continue;
        if (name.find(".tmp") != std::string::npos) {
            problems.push_back(name + ": a temporary file was left behind");
            continue;
        }
        const std::string bytes = slurp(entry.path());
        const auto old = before.find(name);
        if (old != before.end() && old->second == bytes) continue;  // untouched
        if (endsWithNoCase(name, ".MD") || endsWithNoCase(name, ".CIR") || endsWithNoCase(name, "KORU.PCW")) {
            problems.push_back(name + ": an input file was changed");
            continue;
        }
        // A graph data file of a list in which no point has a value holds
        // no line; every other file holds at least one.
        // DATAFILE.BAK, .OTH and .NEW: a network function kept beside
        // DATAFILE.DAT (dualfn's backup, two programs' versions).
        const bool function = endsWithNoCase(name, "DATAFILE.DAT") || endsWithNoCase(name, "_AC") ||
                              endsWithNoCase(name, "DATAFILE.BAK") || endsWithNoCase(name, "DATAFILE.OTH") ||
                              endsWithNoCase(name, "DATAFILE.NEW");
        const bool dataFile = function || endsWithNoCase(name, "CARD____.DAT") ||
                              endsWithNoCase(name, "MATRIX.DAT") || endsWithNoCase(name, ".SNS");
        if (!bytes.empty() || dataFile) checkLines(name, bytes, problems);
        try {
            if (function) {
                (void)readNetworkFunction(bytes, name);
            } else if (endsWithNoCase(name, "CARD____.DAT")) {
                (void)parseDisplaySettings(bytes, name);
            } else if (endsWithNoCase(name, "MATRIX.DAT") || endsWithNoCase(name, ".SNS")) {
                CircuitMatrix m;
                readCircuitMatrix(bytes, name, m);
            } else {
                readGraphData(bytes, name);  // a .GRF under whatever name was typed
            }
        } catch (const DataFileError& e) {
            problems.push_back(std::string("does not read back: ") + e.what());
        }
    }
    for (const auto& [name, bytes] : before)
        if (!fs::exists(dir / name)) problems.push_back(name + ": removed");
    return problems;
}

// ---- one run ---------------------------------------------------------------

// A run: the program started again and again on the same folder, as a
// person who starts it again, with the keys it has not taken yet, until
// they are used up (at most kStarts times); each start reads what the one
// before it wrote.
constexpr int kStarts = 30;

struct RunPlan {
    unsigned long seed = 0;
    std::string program;
    std::string example;  // folder of examples/ ("" = the top folder)
    int graphicsMode = 2;
    int variant = 0;  // kVariants: the example as it is, or made odd
    std::vector<std::string> keys;
};

const char* const kPrograms[] = {"loopcheck", "tolscan", "dualfn", "koru"};

// ---- odd but readable files ----------------------------------------------
//
// The readers take these files; the programs must then not crash on them,
// whatever the user does.

void setPolynomials(NetworkFunction& f, std::vector<double> num, std::vector<double> den) {
    f.numerator = std::move(num);
    f.denominator = std::move(den);
    const int n = static_cast<int>(f.numerator.size()) - 1;
    const int m = static_cast<int>(f.denominator.size()) - 1;
    f.params[BlockEntry::NumeratorDegree] = static_cast<float>(n);
    f.params[BlockEntry::DenominatorDegree] = static_cast<float>(m);
    f.params[BlockEntry::FunctionDegree] = static_cast<float>(std::max(n, m));
    f.zeros.assign(static_cast<size_t>(n), Root{});
    f.poles.assign(static_cast<size_t>(m), Root{});
}

struct Variant {
    const char* name;
    void (*apply)(NetworkFunction& f, CircuitMatrix& m);  // m is empty when there is no MATRIX.DAT
};

const Variant kVariants[] = {
    {"as it is", [](NetworkFunction&, CircuitMatrix&) {}},
    {"no element records", [](NetworkFunction& f, CircuitMatrix&) {
         f.elements.clear();
         f.elementCount = 0;
         f.nodeCount = 0;
     }},
    {"a constant function", [](NetworkFunction& f, CircuitMatrix&) { setPolynomials(f, {2}, {1}); }},
    {"a zero denominator", [](NetworkFunction& f, CircuitMatrix&) {
         for (double& c : f.denominator) c = 0;
     }},
    {"a zero numerator", [](NetworkFunction& f, CircuitMatrix&) {
         for (double& c : f.numerator) c = 0;
         for (Root& z : f.zeros) z = Root{};
     }},
    {"huge coefficients", [](NetworkFunction& f, CircuitMatrix&) {
         for (double& c : f.numerator) c *= 1e300;
         for (double& c : f.denominator) c *= 1e-300;
     }},
    {"poles on the axis", [](NetworkFunction& f, CircuitMatrix&) {
         setPolynomials(f, {1}, {1, 0, 1});
         f.poles = {Root{0, 1}, Root{0, -1}};
     }},
    {"a pole at the origin", [](NetworkFunction& f, CircuitMatrix&) {
         setPolynomials(f, {1, 1}, {0, 1, 1});
         f.zeros = {Root{-1, 0}};
         f.poles = {Root{0, 0}, Root{-1, 0}};
     }},
    {"degree 25", [](NetworkFunction& f, CircuitMatrix&) {
         std::vector<double> den(26, 1.0), num(25, 0.5);
         setPolynomials(f, num, den);
         for (size_t k = 0; k < f.poles.size(); ++k) f.poles[k] = Root{-1.0 - double(k), 0.5};
     }},
    {"odd sweep settings", [](NetworkFunction& f, CircuitMatrix&) {
         const float odd[] = {-1, -5, 1e30f, 30000, 1e9f, -3, 1e-30f, -2, 32767, 7};
         for (int i = 0; i < 10; ++i) f.params[int(BlockEntry::LoopcheckLinearScale) + i] = odd[i];  // entries 24 ... 33
     }},
    {"a huge normalizing frequency", [](NetworkFunction& f, CircuitMatrix&) {
         f.params[BlockEntry::FrequencyMode] = 1;
         f.params[BlockEntry::NormalizingFrequency] = 1e30f;
     }},
    {"a negative normalizing frequency", [](NetworkFunction& f, CircuitMatrix&) {
         f.params[BlockEntry::FrequencyMode] = 1;
         f.params[BlockEntry::NormalizingFrequency] = -5;
         f.params[BlockEntry::SensitivityFactor] = 0;
     }},
    {"element values of 0", [](NetworkFunction& f, CircuitMatrix&) {
         for (ElementRecord& e : f.elements) e.value = 0;
     }},
    {"long texts", [](NetworkFunction& f, CircuitMatrix&) {
         f.title = std::string(200, 'T') + ", with \"quotes\" and commas,";
         f.sourceFile = std::string(90, 'S') + ".A.B.C";
         for (ElementRecord& e : f.elements) e.code = std::string(60, 'c');
     }},
    {"short names", [](NetworkFunction& f, CircuitMatrix&) {
         f.sourceFile = "";
         f.title = "";
         for (ElementRecord& e : f.elements) e.name = "";
     }},
    {"output nodes not in the table", [](NetworkFunction& f, CircuitMatrix&) {
         f.params[BlockEntry::OutputNodePlus] = 99;
         f.params[BlockEntry::OutputNodeMinus] = -1;
     }},
    {"a singular matrix", [](NetworkFunction&, CircuitMatrix& m) {
         for (float& v : m.conductancePart) v = 0;
         for (float& v : m.capacitancePart) v = 0;
     }},
    {"a matrix larger than the nodes", [](NetworkFunction&, CircuitMatrix& m) {
         CircuitMatrix bigger;
         bigger.resize(static_cast<int16_t>(m.matrixSize + 3));
         for (int i = 1; i <= m.matrixSize; ++i) {
             bigger.excitation[static_cast<size_t>(i)] = m.excitation[static_cast<size_t>(i)];
             for (int j = 1; j <= m.matrixSize; ++j) {
                 bigger.g(i, j) = m.g(i, j);
                 bigger.c(i, j) = m.c(i, j);
             }
         }
         for (int i = m.matrixSize + 1; i <= bigger.matrixSize; ++i) bigger.g(i, i) = 1;
         m = std::move(bigger);
     }},
};

// Makes the folder's DATAFILE.DAT (and MATRIX.DAT) odd as the variant says.
void applyVariant(const fs::path& dir, int variant) {
    if (variant == 0) return;
    const std::string dataPath = (dir / "DATAFILE.DAT").string();
    NetworkFunction f = readNetworkFunction(slurp(dataPath), "DATAFILE.DAT");
    CircuitMatrix m;
    const bool haveMatrix = fs::exists(dir / "MATRIX.DAT");
    if (haveMatrix) readCircuitMatrix(slurp(dir / "MATRIX.DAT"), "MATRIX.DAT", m);
    kVariants[variant].apply(f, m);
    std::ofstream(dataPath, std::ios::binary) << writeNetworkFunction(f);
    if (haveMatrix) std::ofstream(dir / "MATRIX.DAT", std::ios::binary) << formatCircuitMatrix(m);
}

// Keys to screens deep inside each program (from its main menu).
const std::map<std::string, std::vector<std::string>> kPrefixes = {
    {"loopcheck",
     {"Enter Esc",                                   // the Nyquist plot
      "Enter Esc Down Enter",                        // its margins
      "Enter Esc Down Down Enter",                   // its criterion
      "Enter Esc Down Down Down Down Down Down Enter",  // Load graphics data
      "Down Enter Esc"}},                            // the list of values
    {"tolscan",
     {"Down Down Enter Down Enter Enter Esc",        // the sensitivity graph of R1
      "Down Down Enter Down Enter Enter Esc \"L\" Enter",  // and a comparison
      "Down Enter Down Enter",                       // Q and wo
      "Down Down Enter Down Enter Down Down Enter Esc"}},  // the list of values
    {"dualfn", {"Enter Enter", "Down Enter Enter"}},
    {"koru", {"Enter Enter", "Enter Down Down Down Down Down Down Down Enter"}},
};

RunPlan planRun(const Options& o, unsigned long seed, const std::vector<std::string>& folders) {
    std::mt19937 gen(static_cast<std::mt19937::result_type>(seed));
    RunPlan p;
    p.seed = seed;
    p.program = o.program.empty() ? kPrograms[gen() % 4] : o.program;
    p.example = folders[gen() % folders.size()];
    static const int modes[] = {2, 3, 10, 11};
    p.graphicsMode = modes[gen() % 4];
    // tolscan needs MATRIX.DAT, which the top folder does not hold.
    if (p.program == "tolscan" && p.example.empty()) p.example = folders[1 + gen() % (folders.size() - 1)];
    // Half of the runs on the example as it is, the others on one of the
    // odd but readable forms of its files.
    p.variant = gen() % 2 ? 0 : 1 + static_cast<int>(gen() % (std::size(kVariants) - 1));
    p.keys = randomKeys(gen);
    // A third of the runs start with the keys to a screen deep inside the
    // program, so that the random keys reach its commands too.
    if (gen() % 3 == 0) {
        const auto& prefixes = kPrefixes.at(p.program);
        std::istringstream words(prefixes[gen() % prefixes.size()]);
        std::vector<std::string> prefix;
        for (std::string w; words >> w;) prefix.push_back(w);
        p.keys.insert(p.keys.begin(), prefix.begin(), prefix.end());
    }
    return p;
}

struct RunResult {
    RunPlan plan;
    int status = 0;        // exit status, or 128 + signal
    bool timedOut = false;
    int keysTaken = 0;     // keys the program took, over all its starts
    int starts = 0;
    std::vector<std::string> endMessages;  // of starts that ended with status 1
    std::string screensSeen;               // the text dumps of all starts
    std::string output;    // standard error and output
    std::vector<std::string> problems;
    fs::path dir;
};

void copyFolder(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

std::string cardLine(int mode) {
    DisplaySettings s;
    s.graphicsMode = static_cast<float>(mode);
    s.xScale = videoMode(mode).cardXScale;
    s.yScale = videoMode(mode).cardYScale;
    return displaySettingsBytes(s);
}

// One start of the program in the run's folder with the keys it has not
// taken yet; false when it gave a finding (the run then stops).
bool startOnce(const Options& o, const RunPlan& plan, size_t start, RunResult& r) {
    std::ofstream(r.dir / ".storm-keys", std::ios::binary) << scriptFrom(plan.keys, static_cast<size_t>(r.keysTaken));

    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(r.dir))
        if (e.is_regular_file()) before[e.path().filename().string()] = slurp(e.path());
    before.erase(".storm-keys");

    const std::string exe = (o.bin / plan.program).string();
    std::vector<std::string> args = {exe, "--keys-file", ".storm-keys", "--screen-text", ".storm-screen",
                                     "--printer", ".storm-printer", "--sound-log", ".storm-sound"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string outPath = (r.dir / ".storm-output").string();
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, r.dir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        r.status = -1;
        r.problems.push_back("cannot start " + exe);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.timeoutSeconds);
    int raw = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            r.timedOut = true;
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.output = slurp(outPath);
    // The dump holds one screen a snap taken and the final one.
    const std::string dump = slurp(r.dir / ".storm-screen");
    r.screensSeen += dump;
    const auto screens = static_cast<int>(std::count(dump.begin(), dump.end(), '\f'));
    // A snap goes into the dump when the key after it is taken, and the
    // final screen is always there: as many screens as keys taken when the
    // program ended on a key. A start takes at least one key, so that a run
    // always moves on through its keys.
    const int left = static_cast<int>(plan.keys.size()) - r.keysTaken;
    r.keysTaken += std::clamp(screens, 1, std::max(left, 1));
    ++r.starts;

    const std::string at = "start " + std::to_string(start + 1) + ": ";
    const size_t known = r.problems.size();
    if (r.timedOut) {
        r.problems.push_back("no end within " + std::to_string(o.timeoutSeconds) + " s");
    } else if (r.status == 1) {
        // A program that cannot go on says why in one line of its own.
        const std::string lead = plan.program + ": ";
        const bool oneLine = !r.output.empty() && r.output.find('\n') == r.output.size() - 1;
        if (r.output.rfind(lead, 0) != 0 || !oneLine || r.output.find("internal error") != std::string::npos)
            r.problems.push_back("status 1 without a message of its own");
        else
            r.endMessages.push_back(r.output.substr(0, r.output.size() - 1));
    } else if (r.status != 0) {
        r.problems.push_back("status " + std::to_string(r.status));
    }
    if (!r.timedOut && !fs::exists(r.dir / ".storm-screen")) r.problems.push_back("no screen dump written");
    for (std::string& p : checkFolder(r.dir, before)) r.problems.push_back(std::move(p));
    for (size_t k = known; k < r.problems.size(); ++k) r.problems[k] = at + r.problems[k];
    return r.problems.empty() && !r.timedOut;
}

RunResult execute(const Options& o, const RunPlan& plan) {
    RunResult r;
    r.plan = plan;
    r.dir = o.work / ("run-" + std::to_string(plan.seed));
    fs::remove_all(r.dir);
    fs::create_directories(r.dir);
    copyFolder(plan.example.empty() ? o.examples : o.examples / plan.example, r.dir);
    if (!fs::exists(r.dir / "KORU.PCW") && fs::exists(o.examples / "KORU.PCW"))
        fs::copy_file(o.examples / "KORU.PCW", r.dir / "KORU.PCW");
    std::ofstream(r.dir / "CARD____.DAT", std::ios::binary) << cardLine(plan.graphicsMode);
    applyVariant(r.dir, plan.variant);
    for (size_t start = 0; start < kStarts && r.keysTaken < static_cast<int>(plan.keys.size()); ++start) {
        if (!startOnce(o, plan, start, r)) break;
    }
    r.keysTaken = std::min(r.keysTaken, static_cast<int>(plan.keys.size()));
    return r;
}

constexpr KnownOption kStormOptions[] = {
    {"bin", true},  {"examples", true}, {"work", true},    {"runs", true},    {"seed", true},
    {"jobs", true}, {"timeout", true},  {"program", true}, {"keep", false},
};

const char* const kStormSynopsis =
    "koru-storm --bin DIR --examples DIR [--runs N] [--seed S] [--jobs J] [--timeout SECONDS] [--work DIR] "
    "[--keep] [--program NAME]";

// A whole number or a number option's value; a usage error otherwise.
double numberOption(const ParsedOption& p) {
    const std::optional<double> v = parseNumber(p.value);
    if (!v) throw UsageError("--" + p.name + " needs a number, not '" + p.value + "'");
    return *v;
}

int parse(int argc, char** argv, Options& o) {
    try {
        const CommandLine line = parseCommandLine(argc, argv, kStormOptions);
        if (line.help || line.version) {
            std::cout << (line.help ? std::string("usage: ") + kStormSynopsis : versionLine("koru-storm")) << "\n";
            std::exit(0);
        }
        if (!line.operands.empty()) throw UsageError("unexpected argument '" + line.operands.front() + "'");
        for (const ParsedOption& p : line.options) {
            if (p.name == "bin") o.bin = p.value;
            else if (p.name == "examples") o.examples = p.value;
            else if (p.name == "work") o.work = p.value;
            else if (p.name == "runs") o.runs = static_cast<int>(numberOption(p));
            else if (p.name == "seed") o.seed = static_cast<unsigned long>(numberOption(p));
            else if (p.name == "jobs") o.jobs = std::max(1, static_cast<int>(numberOption(p)));
            else if (p.name == "timeout") o.timeoutSeconds = numberOption(p);
            else if (p.name == "program") o.program = p.value;
            else if (p.name == "keep") o.keep = true;
        }
        if (o.bin.empty() || o.examples.empty()) throw UsageError("--bin and --examples are needed");
    } catch (const UsageError& e) {
        std::cerr << usageErrorLine("koru-storm", kStormSynopsis, e.what()) << "\n";
        return kExitUsage;
    }
    return 0;
}

}  // namespace
}  // namespace koru

int main(int argc, char** argv) {
    using namespace koru;
    Options o;
    if (const int bad = parse(argc, argv, o)) return bad;
    std::vector<std::string> folders{""};
    for (const auto& e : fs::directory_iterator(o.examples))
        if (e.is_directory()) folders.push_back(e.path().filename().string());
    std::sort(folders.begin(), folders.end());
    fs::create_directories(o.work);

    std::vector<RunPlan> plans;
    for (int i = 0; i < o.runs; ++i) plans.push_back(planRun(o, o.seed + static_cast<unsigned long>(i), folders));

    std::vector<RunResult> results(plans.size());
    std::vector<std::thread> workers;
    std::atomic<size_t> next{0};
    for (int w = 0; w < o.jobs; ++w) {
        workers.emplace_back([&] {
            for (size_t i = next++; i < plans.size(); i = next++) results[i] = execute(o, plans[i]);
        });
    }
    for (auto& t : workers) t.join();

    long keys = 0, keysTaken = 0, starts = 0;
    int failures = 0;
    std::map<std::string, int> runsOf, statusOne;
    std::map<std::string, long> keysOf, takenOf;
    for (const RunResult& r : results) {
        keys += static_cast<long>(r.plan.keys.size());
        keysTaken += r.keysTaken;
        ++runsOf[r.plan.program];
        keysOf[r.plan.program] += static_cast<long>(r.plan.keys.size());
        takenOf[r.plan.program] += r.keysTaken;
        for (const std::string& m : r.endMessages) ++statusOne[m];
        starts += r.starts;
        if (!r.problems.empty()) {
            ++failures;
            std::cout << "FINDING seed " << r.plan.seed << ": " << r.plan.program << " on examples/"
                      << r.plan.example << " (" << kVariants[r.plan.variant].name << ", mode "
                      << r.plan.graphicsMode << "), status " << r.status << "\n";
            for (const std::string& p : r.problems) std::cout << "  " << p << "\n";
            std::istringstream out(r.output);
            std::string line;
            for (int n = 0; n < 12 && std::getline(out, line); ++n) std::cout << "  | " << line << "\n";
            std::cout << "  kept in " << r.dir.string() << " (keys in .storm-keys)\n";
        } else if (!o.keep) {
            fs::remove_all(r.dir);
        }
    }
    // How deep the storms went: the runs that reached each screen.
    static const char* const marks[] = {
        "PARAMETERS  SELECTION", "NYQUIST PLOT", "PHASE AND GAIN MARGINS", "NYQUIST CRITERION", "REALIZABILITY",
        "CIRCLE ON GRAPH", "AXES SCALE", "Set Printer", "Enter file Name", "SELECT ELEMENT OF NETWORK",
        "SENSITIVITY  OF  |H(jw)|", "SENSITIVITY  OF  Q  and  wo", "Saving With Name", "COMPLEMENTARY FUNCTION",
        "ZEROS OF FUNCTION", "Video Card Selection", "Data Drive Selection", "MAIN MENU", "Enter New Drive",
        "SENSITIVITY of |H(jw)| ", "First File:", "Not saved", "Not printed"};
    std::cout << "screens reached (runs):";
    for (const char* m : marks) {
        int n = 0;
        for (const RunResult& r : results) n += r.screensSeen.find(m) != std::string::npos;
        std::cout << " " << m << " " << n << ";";
    }
    std::cout << "\n";
    for (const auto& [program, n] : runsOf) {
        std::cout << "storm " << program << ": " << n << " runs, " << keysOf[program] << " keys, "
                  << takenOf[program] << " taken\n";
    }
    for (const auto& [message, n] : statusOne)
        std::cout << "ended with status 1 (" << n << "x): " << message << "\n";
    std::cout << "storm: " << results.size() << " runs (" << starts << " program starts), " << keys << " keys, "
              << keysTaken << " of them taken by the programs, seeds " << o.seed << " ... "
              << o.seed + results.size() - 1 << "\n";
    std::cout << "storm: " << (results.size() - failures) << " passed, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
