// Help finds the manual beside the program in a build tree and under the
// installation prefix once installed, wherever that prefix is.

#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "app/ManualPath.h"

namespace brevanto::test {
namespace {

void Touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "<html></html>\n";
}

TEST(ManualPath, FindsTheManualBesideTheProgramInABuildTree) {
  TempDir build;
  Touch(build / "brevanto.html");
  EXPECT_EQ(FindManual(build.Path(), "../share/brevanto"), std::filesystem::path(build / "brevanto.html"));
}

TEST(ManualPath, FindsTheInstalledManualUnderAnyPrefix) {
  TempDir prefix;
  Touch(prefix / "share/brevanto/brevanto.html");
  EXPECT_EQ(FindManual(prefix / "bin", "../share/brevanto"),
            std::filesystem::path(prefix / "share/brevanto/brevanto.html"));
}

TEST(ManualPath, WithoutAManualPointsBesideTheProgram) {
  TempDir empty;
  EXPECT_EQ(FindManual(empty / "bin", "../share/brevanto"), std::filesystem::path(empty / "bin/brevanto.html"));
}

}  // namespace
}  // namespace brevanto::test
