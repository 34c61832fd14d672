// Scripted runs of a built program (koru, tolscan, loopcheck, dualfn) in a
// fresh temporary folder: write the data files, run with a key script, then
// read the screens of the text dump, the sound log, the printer's bytes and
// the files the program left behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace koru::test {

// One screen of the text dump: one UTF-8 string per row.
using Screen = std::vector<std::string>;

class ProgramRun {
public:
    // `program` is the name of a program in the build folder ("loopcheck").
    explicit ProgramRun(std::string program);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // Copies the files of examples/<folder> ("" = the top folder) here.
    void copyExample(const std::string& folder = "") const;
    void write(const std::string& name, const std::string& bytes, bool executable = false) const;
    // A file's bytes, or "<missing>".
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Lines of a file without their CR LF.
    std::vector<std::string> lines(const std::string& name) const;

    // Runs the program with the key script and extra options; returns the
    // exit status. `env` is put in front of the command ("PATH=... ").
    int run(const std::string& keys, const std::string& options = "", const std::string& env = "");
    // Runs the program on a new pseudo-terminal of the given size as a
    // person at that terminal: each of `typed` (the bytes of a key as the
    // terminal sends them: "\r", "\x1b", "\x1b[B") is typed once the screen
    // has settled. Returns every byte the program wrote to the terminal up
    // to the settled screen after the last key; then the program is ended.
    std::string runOnTerminal(const std::vector<std::string>& typed, int rows, int columns,
                              const std::string& options = "");

    const std::vector<Screen>& screens() const { return screens_; }
    const Screen& finalScreen() const { return screens_.back(); }
    const std::vector<std::string>& sounds() const { return sounds_; }
    // Standard output and error of the run.
    const std::string& output() const { return output_; }
    // The bytes the printer got in this run.
    const std::string& printed() const { return printed_; }

private:
    std::string program_;
    std::filesystem::path dir_;
    std::vector<Screen> screens_;
    std::vector<std::string> sounds_;
    std::string output_;
    std::string printed_;
};

// `length` characters of row `row` from column `column` (both from 1),
// counted in characters of the screen, not bytes.
std::string cells(const Screen& screen, int row, int column, int length);
// A row with its trailing blanks removed.
std::string trimmedRow(const Screen& screen, int row);
// True when some row of the screen holds `text`.
bool screenHas(const Screen& screen, const std::string& text);
// The rows joined by line ends, for a failure message.
std::string screenDump(const Screen& screen);
// What a shell command writes on its standard output.
std::string commandOutput(const std::string& command);
// Shell words that bound the command after them as a refusal of hostile
// input is bound: 100 MB of address space and 2 s of processor time, set
// in the child (ulimit: RLIMIT_AS, RLIMIT_CPU), so that an input that
// explodes ends the run (killed, or out of memory) instead of passing. The
// sanitizer build, whose shadow memory needs terabytes of address space,
// bounds the time alone (20 s for its slower code).
std::string refusalBounds();

// Splits text at its line ends (CR LF or LF).
std::vector<std::string> splitLines(const std::string& text);

}  // namespace koru::test
