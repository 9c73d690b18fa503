#include "files/StartFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

namespace brevanto {
namespace {

using test::TempDir;

// A typed path names the file the system would open for it: "link/.."
// is where the link leads, then up, not the folder holding the link.
TEST(ResolveUserPath, TakesEachStepAsTheSystemDoes) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "real/deep");
  std::filesystem::create_directory_symlink(dir / "real/deep", dir / "link");
  const std::string root = std::filesystem::canonical(dir.Path()).string();
  const std::pair<std::string, std::string> cases[] = {
      {dir / "link/../out.json", root + "/real/out.json"},
      {dir / "link/../../out.json", root + "/out.json"},
      {dir / "real/deep/../out.json", dir / "real/out.json"},
      {dir / "./real//deep/./out.json", dir / "real/deep/out.json"},
      {dir / "missing/../out.json", dir / "out.json"},
      {"/../out.json", "/out.json"},
  };
  for (const auto& [typed, meant] : cases) EXPECT_EQ(ResolveUserPath(typed), meant) << typed;
  EXPECT_EQ(ResolveUserPath("out.json"), (StartFolder() / "out.json").string());
}

}  // namespace
}  // namespace brevanto
