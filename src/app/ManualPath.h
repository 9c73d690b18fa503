#pragma once
// Where Help Contents finds the user's manual: beside the program in a build
// tree, or in the data folder the program was installed with, found relative
// to the program so that any installation prefix works.

#include <filesystem>

namespace brevanto {

// `programDir` is the running program's folder; `installedDir` is the
// manual's folder relative to it once installed (e.g. "../share/brevanto").
// When neither holds the manual the path beside the program is returned:
// opening it then fails quietly, as for any missing document.
std::filesystem::path FindManual(const std::filesystem::path& programDir, const std::filesystem::path& installedDir);

}  // namespace brevanto
