/*
 * Chooses the manual's path: the installed copy only when none is beside the program.
 */
#include "app/ManualPath.h"

namespace brevanto {

std::filesystem::path FindManual(const std::filesystem::path& programDir, const std::filesystem::path& installedDir) {
  constexpr const char* Manual = "brevanto.html";
  const std::filesystem::path beside = programDir / Manual;
  const std::filesystem::path installed = (programDir / installedDir / Manual).lexically_normal();
  std::error_code unreadable;
  // A check that fails counts as not found.
  if (!std::filesystem::exists(beside, unreadable) && std::filesystem::exists(installed, unreadable)) return installed;
  return beside;
}

}  // namespace brevanto
