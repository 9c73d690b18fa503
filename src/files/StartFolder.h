#pragma once
// The folder the program was started in. Every path a user types (on the
// command line, in a dialog) is resolved against it; nothing in the program
// changes the process's working folder or relies on it later.

#include <filesystem>
#include <string>

namespace brevanto {

// Taken from the working folder on the first call, which main() makes
// before anything else. Empty when the system can not tell it (the folder
// was deleted before the start): the program still runs, and only a
// relative path typed later fails.
const std::filesystem::path& StartFolder();

// A typed path as the system would take it where it was typed: made
// absolute against the start folder, "." steps and doubled "/" dropped,
// and each ".." taken as the system does, from where a symbolic link
// before it leads. A relative path whose absolute form would be too long
// for the system stays relative (the working folder is the start folder
// for the whole run), as it does when the system can not give the start
// folder's path. Throws FileError for a relative path when the start
// folder was deleted.
std::string ResolveUserPath(const std::string& typed);

}  // namespace brevanto
