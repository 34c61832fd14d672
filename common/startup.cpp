/*
 * Builds the Session an analysis program runs on and guards each later write of its data file. The
 * start-up reads the settings first, since they give the data path, and then the model. It also
 * stores the raw bytes of the file in the Session, and every later save compares the file on disk
 * with them, so a version written by another program is noticed. Failures travel in three ways:
 * loading throws, a save during the run returns false with a text, and the exit throws only after
 * the screen is cleared.
 */
#include "common/startup.h"

#include <optional>

#include "common/data_items.h"
#include "common/first_run.h"
#include "common/number_format.h"
#include "common/screen_kit.h"
#include "platform/atomic_file.h"
#include "platform/printable.h"

namespace koru {

Session startAnalysisProgram(Pc& pc, AnalysisProgram program) {
    Session s;
    s.program = program;
    Display& d = pc.display();
    d.setMode(0);
    d.resetTextWindow();
    d.clear();
    if (program == AnalysisProgram::Loopcheck) {
        d.locate(1, 1);
        d.showCursor(false);
    } else if (program == AnalysisProgram::Dualfn) {
        d.showCursor(false);
    }

    const std::string firstRun = openFirstRunDataFolder();
    SettingsRead read = readDisplaySettings(pc.files());
    s.display = read.settings;
    // The first-run note stands before the settings note, with a blank between them only when both
    // exist.
    s.settingsNote = firstRun.empty() ? read.note : firstRun + (read.note.empty() ? "" : " " + read.note);
    s.dataFilePath = dataFilePath(s.display.dataPath);
    // Temporary files that a killed run left beside the data file.
    removeStaleTemporaries(pc.files().resolve(s.dataFilePath).parent_path());
    // dualfn keeps the 1.0 that Session starts with.
    if (program != AnalysisProgram::Dualfn) s.textRowFactor = textRowFactor(s.display.graphicsMode);

    try {
        // The model is parsed from the same buffer that is stored as dataFileBytes. A second read
        // could pick up a write made in between, and that change would then go unnoticed.
        const std::optional<std::string> bytes = pc.files().read(s.dataFilePath);
        // Without the bytes the reader gives the message of a missing or
        // unreadable file.
        if (!bytes) {
            loadNetworkFunction(pc, s.dataFilePath, s.model);
            s.dataFileBytes = pc.files().read(s.dataFilePath).value_or("");  // read at the second try
        } else {
            s.model = readNetworkFunction(*bytes, s.dataFilePath);
            s.dataFileBytes = *bytes;
        }
    } catch (const DataFileError& e) {
        // The file of the current folder was read because the data path was
        // refused: the message that ends the program says so, since the
        // note on the legend row is never shown.
        if (!read.dataPathRefused) throw;
        throw DataFileError(std::string(e.what()) + "; " + read.note + ", the current folder used");
    }

    // dualfn matches neither branch, so its label stays empty.
    if (program == AnalysisProgram::Loopcheck)
        s.frequencyLabel = buildFrequencyLabel(s.model.params, FrequencyLabelForm::Prefix);
    else if (program == AnalysisProgram::Tolscan)
        s.frequencyLabel = buildFrequencyLabel(s.model.params, FrequencyLabelForm::Kilohertz);
    // The title has to wait for the read, because sourceFile belongs to the loaded model.
    pc.setTitle(pc.programName() + " - " + s.model.sourceFile);
    return s;
}

// The assignment happens only after the reader has returned, so a throw leaves the caller's model
// as it was.
void loadNetworkFunction(Pc& pc, const std::string& dosPath, NetworkFunction& model) {
    model = readNetworkFunction(pc.files(), dosPath);
}

// Leaves Session::dataFileBytes alone. A caller that goes on running after the write must update
// it, as saveDataFile does, or its own write looks like another program's.
bool saveNetworkFunction(Pc& pc, const std::string& dosPath, const NetworkFunction& model,
                         std::string* error) {
    return writeNetworkFunction(pc.files(), dosPath, model, error);
}

void writeHeaderLines(Display& d, const Session& session) {
    const ParameterBlock& p = session.model.params;
    const bool tol = session.program == AnalysisProgram::Tolscan;
    d.locate(22, 1);
    // Without elements the node line is left out and the degree line moves up to row 22.
    if (session.model.elementCount != 0) {
        // The labels are padded per program so that the colons of both lines stand in one column:
        // 16 characters in tolscan, 17 in loopcheck.
        d.print(tol ? "Output nodes   :" : "Output nodes    :");
        d.print(formatSingle(p[BlockEntry::OutputNodePlus]) + " - " + formatSingle(p[BlockEntry::OutputNodeMinus]));
        d.newLine();
    }
    d.print(tol ? "Function Degree:" : "Function Degree :");
    d.print(formatSingle(p[BlockEntry::FunctionDegree]));
    d.newLine();
}

void showSettingsNoteOnce(Pc& pc, Session& session) {
    if (session.settingsNote.empty()) return;
    writeLegendRow(pc.display(), " " + session.settingsNote + "  Press a key...");
    pc.display().setColor(kNormalFg, kNormalBg);
    // Cleared before the wait, so a later call returns at once without asking for another key.
    session.settingsNote.clear();
    // The menu's own legend replaces the note on the next key; give the
    // user the chance to read it first.
    pc.waitKey();
}

bool dataFileChangedElsewhere(Pc& pc, const Session& session) {
    const std::optional<std::string> now = pc.files().read(session.dataFilePath);
    // The comparison is by content: a file rewritten with identical bytes counts as unchanged.
    return now && *now != session.dataFileBytes;
}

bool saveDataFile(Pc& pc, Session& session, const NetworkFunction& model, std::string* error) {
    if (dataFileChangedElsewhere(pc, session)) {
        if (error)
            *error = shortItem(session.dataFilePath) + " was changed by another program: not replaced";
        return false;
    }
    if (!saveNetworkFunction(pc, session.dataFilePath, model, error)) return false;
    // The new reference comes from the model and not from the disk. Reading the file back could
    // take in a version another program wrote just after this save and hide it from the next
    // check. After a failed write the old reference stays.
    session.dataFileBytes = writeNetworkFunction(model);
    return true;
}

namespace {

enum class ChangedFileChoice { Replace, Keep, Back };

// Rows 24 and 25: what happened and the three answers.
ChangedFileChoice askAboutChangedDataFile(Pc& pc, const Session& session) {
    Display& d = pc.display();
    d.setColor(kHighlightFg, kHighlightBg);
    std::string question = " " + shortItem(session.dataFilePath, 40) + " was changed by another program since it was read.";
    // Pads a short question with blanks and cuts a long one, so that it fills row 24 exactly and
    // never runs on into the legend row.
    question.resize(80, ' ');
    d.locate(24, 1);
    d.print(question);
    writeLegendRow(d, " [R]:Replace, other kept as .OTH   [K]:Keep it, this one as .NEW   [Esc]:Back");
    d.setColor(kNormalFg, kNormalBg);
    pc.beep();
    // Keys typed before the question appeared must not answer it.
    pc.flushKeys();
    // Any other key is ignored; Enter does not stand for one of the answers.
    for (;;) {
        const std::string key = pc.waitKey();
        if (key == keys::kEsc) return ChangedFileChoice::Back;
        if (key == "R" || key == "r") return ChangedFileChoice::Replace;
        if (key == "K" || key == "k") return ChangedFileChoice::Keep;
    }
}

// Writes bytes beside DATAFILE.DAT under `name`; the error names the file.
bool writeBeside(Pc& pc, const Session& session, const char* name, const std::string& bytes, std::string& error) {
    // Built from the same data path as the data file, so "C:\WORK\" gives "C:\WORK\DATAFILE.OTH".
    const std::string path = dataFilePath(session.display.dataPath, name);
    std::string reason;
    if (pc.files().writeAtomic(path, bytes, &reason)) return true;
    error = shortItem(path) + " was not written: " + pc.files().writeFailureReason(path, reason);
    return false;
}

}  // namespace

// Failures are collected in `ok` and `error` instead of being thrown on the spot, so the screen is
// cleared before the message appears. Back returns ahead of all writes and of the clearing.
bool exitAnalysisProgram(Pc& pc, Session& session, const NetworkFunction* toWrite, ExitBackup backup) {
    std::string error, note;
    bool ok = true;
    bool dataFileFailed = false;  // the write of DATAFILE.DAT itself
    const std::string file = shortItem(session.dataFilePath);
    if (toWrite != nullptr) {
        // The bytes compared here are also the ones kept beside the data file further down.
        const std::optional<std::string> now = pc.files().read(session.dataFilePath);
        const bool changed = now && *now != session.dataFileBytes;
        ChangedFileChoice choice = ChangedFileChoice::Replace;
        if (changed) {
            choice = askAboutChangedDataFile(pc, session);
            if (choice == ChangedFileChoice::Back) return false;
        }
        if (choice == ChangedFileChoice::Keep) {
            std::string bytes;
            try {
                // The model is turned into bytes here, so a DataFileError has to be caught to
                // reach the common error path below.
                bytes = writeNetworkFunction(*toWrite);
            } catch (const DataFileError& e) {
                ok = false;
                error = std::string(kNewFileName) + " was not written: " + e.what();
            }
            // After a failed conversion `bytes` is empty; testing `ok` first keeps an empty file
            // from being written.
            ok = ok && writeBeside(pc, session, kNewFileName, bytes, error);
            if (ok) note = file + " is kept as another program wrote it; this program's version is in " + kNewFileName;
        } else {
            // The file that is replaced is kept first when it is not this
            // program's own: another program's version, or what dualfn
            // replaces with the complementary function.
            const char* keptAs = changed ? kOtherFileName
                                         : (backup == ExitBackup::KeepReplacedFile && now ? kBackupFileName : nullptr);
            // A changed file goes to DATAFILE.OTH even when a backup was asked for, so only one
            // copy is made. If that copy fails, DATAFILE.DAT is not touched.
            if (keptAs) ok = writeBeside(pc, session, keptAs, *now, error);
            if (ok) {
                // saveDataFile would refuse here, because the file still differs from the
                // remembered bytes although the user has chosen to replace it.
                ok = saveNetworkFunction(pc, session.dataFilePath, *toWrite, &error);
                dataFileFailed = !ok;
            }
            if (ok && changed)
                note = file + " replaced; the version another program wrote is kept as " + kOtherFileName;
            else if (ok && keptAs)
                note = file + " now holds the complementary function; the file it replaced is kept as " +
                       kBackupFileName;
        }
    }
    Display& d = pc.display();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    // The error names the file already ("DATAFILE.DAT was not written: ...").
    if (!ok) throw FatalError(error + (dataFileFailed ? " (the old file is unchanged)" : " (" + file + " is unchanged)"));
    // Reached only on success; the note is empty when nothing was kept beside the data file.
    pc.setExitNote(note);
    return true;
}

}  // namespace koru
