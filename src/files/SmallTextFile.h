#pragma once
// A small text file the user names (a limits file, say), read whole but no
// further than a cap: a folder, a missing or unreadable file is refused with
// the system's reason, and so is anything past the cap, which a file of a
// few lines never reaches (/dev/zero would never end). A pipe, such as a
// process substitution, is read like a file.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace brevanto {

// Throws std::runtime_error whose text is the reason alone ("it is a folder,
// not a file", "No such file or directory", "longer than 1 MB").
std::string ReadSmallTextFile(const std::string& path, size_t capBytes);

}  // namespace brevanto
