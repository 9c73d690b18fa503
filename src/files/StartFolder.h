#pragma once
// The folder the program was started in. Every path a user types (on the
// command line, in a dialog) is resolved against it; nothing in the program
// changes the process's working folder or relies on it later.

#include <filesystem>
#include <string>

namespace brevanto {

// Taken from the working folder on the first call, which main() makes
// before anything else.
const std::filesystem::path& StartFolder();

// A typed path made absolute against the start folder, lexically normal.
std::string ResolveUserPath(const std::string& typed);

}  // namespace brevanto
