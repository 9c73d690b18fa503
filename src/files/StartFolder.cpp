#include "files/StartFolder.h"

namespace brevanto {

const std::filesystem::path& StartFolder() {
  static const std::filesystem::path folder = std::filesystem::current_path();
  return folder;
}

std::string ResolveUserPath(const std::string& typed) { return (StartFolder() / typed).lexically_normal().string(); }

}  // namespace brevanto
