// The first run of an installed program: started in a folder that holds
// none of its data files (an empty folder, or the home folder when started
// from the desktop menu), it opens the user's data folder instead, made from
// the installed examples when it does not exist yet.
#pragma once

#include <filesystem>
#include <string>

namespace koru {

// The examples that come with an installed program: <prefix>/share/koru/
// examples beside <prefix>/bin. Empty when the program does not run from an
// installed tree (a build folder).
std::filesystem::path installedExamples();

// The data folder of a first run: $KORU_HOME, else ~/koru.
std::filesystem::path firstRunDataFolder();

// Makes `folder` as a copy of `examples` (made writable): the copy is made
// in a temporary folder beside it and renamed into place when complete, so
// that a failure (a full disk, a read-only home) leaves no half-made folder;
// the temporary one is removed. "" when made, else the reason ("a file of
// that name is in the way", "it is a link to a missing folder", the
// system's reason).
std::string makeDataFolder(const std::filesystem::path& examples, const std::filesystem::path& folder);

// When the current folder holds neither DATAFILE.DAT nor CARD____.DAT and
// the installed examples exist: makes the data folder from them if it is
// missing, makes it the current folder and returns a one-line note saying
// so (or why it could not). Returns "" when nothing was done.
std::string openFirstRunDataFolder();

}  // namespace koru
