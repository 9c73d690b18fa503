// The plots draw text through Qt, which needs a QGuiApplication. Settings
// and the music folder point into a scratch folder, so no test reads or
// writes the user's own; CSV numbers follow the C locale.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string root = (std::filesystem::temp_directory_path() / "brevanto-cli-env-XXXXXX").string();
  if (!mkdtemp(root.data())) return 1;
  for (const char* sub : {"/config", "/music", "/runtime"}) std::filesystem::create_directory(root + sub);
  std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_MUSIC_DIR", (root + "/music").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("LC_ALL", "C", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("BREVANTO_VIRTUAL");
  unsetenv("BREVANTO_AUDIO");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return status;
}
