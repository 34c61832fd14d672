// Scripted runs of the koru binary in a fresh folder: the key script, the
// screens, the sound log and the files koru leaves behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace koru::test {

// One screen of the text dump: 25 rows of UTF-8 text.
using Screen = std::vector<std::string>;

class KoruRun {
public:
    // A new empty folder; with `picture` a copy of examples/KORU.PCW in it.
    explicit KoruRun(bool picture = true);
    ~KoruRun();
    KoruRun(const KoruRun&) = delete;
    KoruRun& operator=(const KoruRun&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // Writes a file (bytes as given) relative to the folder.
    void write(const std::string& name, const std::string& bytes, bool executable = false) const;
    // A file's bytes, or "<missing>".
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Writes a stand-in child program: a shell script that appends its name
    // and the CARD____.DAT it sees to CHILDREN.LOG.
    void standIn(const std::string& name) const;

    // Runs koru with the key script; returns the exit status. `env` is
    // prepended to the command ("PATH=...").
    int run(const std::string& keys, const std::string& env = "");

    // Snapshots of the text dump (the last is the final screen).
    const std::vector<Screen>& screens() const { return screens_; }
    const Screen& finalScreen() const { return screens_.back(); }
    const std::vector<std::string>& sounds() const { return sounds_; }
    const std::string& output() const { return output_; }

private:
    std::filesystem::path dir_;
    std::vector<Screen> screens_;
    std::vector<std::string> sounds_;
    std::string output_;
};

// The text of row `row` (1 ... 25) from column `column` (1 ... 80) for
// `length` characters (code points).
std::string cells(const Screen& screen, int row, int column, int length);

}  // namespace koru::test
