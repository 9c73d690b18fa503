// The desktop program's own options: each mistake is a clear message before
// any window opens (an empty --screenshot used to start a window that never
// ended), and --version is an option like the others.

#include <gtest/gtest.h>

#include "app/WindowOptions.h"

namespace brevanto {
namespace {

TEST(WindowOptions, MistakesGiveAClearMessage) {
  const struct {
    std::vector<std::string> Args;
    const char* Said;
  } cases[] = {
      {{"--screenshot", ""}, "--screenshot needs the name"},
      {{"--screenshot"}, "--screenshot needs the name"},
      {{"--screenshot", "a.png", "--after"}, "--after needs a number of seconds"},
      {{"--screenshot", "a.png", "--after", "-1"}, "--after needs a number of seconds"},
      {{"--play"}, "--after and --play belong to --screenshot"},
      {{"--screenshot", "a.png", "--bogus"}, "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(ParseWindowOptions(c.Args, problem)) << c.Args[0];
    EXPECT_NE(problem.find(c.Said), std::string::npos) << problem;
  }
}

TEST(WindowOptions, ScreenshotAndVersion) {
  std::string problem;
  const std::optional<WindowOptions> shot =
      ParseWindowOptions({"--screenshot", "w.png", "--after", "2.5", "--play"}, problem);
  ASSERT_TRUE(shot) << problem;
  EXPECT_EQ(shot->ScreenshotFile, "w.png");
  EXPECT_EQ(shot->Seconds, 2.5);
  EXPECT_TRUE(shot->Play);
  EXPECT_FALSE(shot->Version);

  const std::optional<WindowOptions> version = ParseWindowOptions({"--version"}, problem);
  ASSERT_TRUE(version);
  EXPECT_TRUE(version->Version);
  for (const char* word : {"--screenshot", "--after", "--play", "--version"}) EXPECT_TRUE(IsWindowOption(word));
  EXPECT_FALSE(IsWindowOption("sweep"));
  EXPECT_FALSE(IsWindowOption("--help"));
}

}  // namespace
}  // namespace brevanto
