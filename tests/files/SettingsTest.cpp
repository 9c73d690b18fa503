#include "files/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QSettings>
#include <filesystem>

#include "TestSupport.h"
#include "files/OutputFile.h"
#include "files/OutputFolder.h"
#include "files/StartFolder.h"

namespace brevanto {
namespace {

using test::ReadFile;
using test::ScriptedPrompter;
using test::TempDir;
using test::WriteFile;

// Qt fixes the settings folder at its first use in a process, so every test
// here shares one scratch config folder, set before any of them runs, and
// none ever touches the user's real settings.
class SettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    ConfigHome() = config.Path();
  }
  static std::string& ConfigHome() {
    static std::string path;
    return path;
  }
  // Through Qt, which keeps the file's content cached within a process.
  void SetUp() override {
    QSettings settings("Mireldon", "Brevanto");
    settings.clear();
    settings.sync();
  }
  std::string ConfFile() const { return ConfigHome() + "/Mireldon/Brevanto.conf"; }
  // Values as a hand-edited file holds them: text.
  void Store(std::initializer_list<std::pair<const char*, const char*>> values) {
    QSettings settings("Mireldon", "Brevanto");
    for (const auto& [name, text] : values) settings.setValue(name, QString(text));
    settings.sync();
  }

  ScriptedPrompter prompter;
  StoredSettings s;
};

TEST_F(SettingsTest, FirstRunGivesDefaults) {
  s.ColorScheme = 7;
  ReadSettings(s, prompter);
  EXPECT_EQ(s.OutputFolder, "");
  EXPECT_EQ(s.ColorScheme, 1);
  EXPECT_EQ(s.SoundSpeed, 340.0f);
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(SettingsTest, RoundTripThroughTheUsersConfigFile) {
  s.OutputFolder = "/home/u/Music/Bench, takes";
  s.ColorScheme = 2;
  s.SoundSpeed = 343.7f;
  WriteSettings(s, prompter);
  ASSERT_TRUE(std::filesystem::exists(ConfFile()));

  StoredSettings next;
  ReadSettings(next, prompter);
  EXPECT_EQ(next.OutputFolder, "/home/u/Music/Bench, takes");
  EXPECT_EQ(next.ColorScheme, 2);
  EXPECT_EQ(next.SoundSpeed, 344.0f);
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(SettingsTest, SpeedIsRoundedHalfToEven) {
  const std::pair<const char*, float> cases[] = {{"343.5", 344}, {"342.5", 342}, {"343.7", 344}, {"340", 340}};
  for (const auto& [stored, speed] : cases) {
    Store({{"Sound Speed", stored}});
    ReadSettings(s, prompter);
    EXPECT_EQ(s.SoundSpeed, speed) << stored;
  }
}

TEST_F(SettingsTest, SpeedOutsideItsRangeKeepsTheDefaultAndStatesTheRange) {
  for (const char* stored : {"inf", "1e39", "0.4", "-340", "100001"}) {
    prompter.Messages.clear();
    Store({{"Sound Speed", stored}});
    ReadSettings(s, prompter);
    EXPECT_EQ(s.SoundSpeed, 340.0f) << stored;
    ASSERT_EQ(prompter.Messages.size(), 1u) << stored;
    EXPECT_NE(prompter.Messages[0].find("above 0 and at most 100000 m/s"), std::string::npos) << prompter.Messages[0];
  }
}

TEST_F(SettingsTest, WronglyTypedValueIsReportedAndLaterOnesKeepDefaults) {
  Store({{"Output Folder", "/data/rec"}, {"Color", "dark"}, {"Sound Speed", "400"}});
  ReadSettings(s, prompter);
  EXPECT_EQ(s.OutputFolder, "/data/rec");  // read before the bad one
  EXPECT_EQ(s.ColorScheme, 1);
  EXPECT_EQ(s.SoundSpeed, 340.0f);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find("\"Color\""), std::string::npos) << prompter.Messages[0];
}

TEST_F(SettingsTest, UnreadableFileMeansDefaults) {
  std::filesystem::remove(ConfFile());
  std::filesystem::create_directories(ConfFile());  // a folder where the file belongs
  ReadSettings(s, prompter);
  EXPECT_EQ(s.ColorScheme, 1);
  EXPECT_EQ(s.SoundSpeed, 340.0f);
}

class OutputFolderTest : public ::testing::Test {
 protected:
  // No user-dirs.dirs in the scratch config folder: the music folder is ~/Music.
  OutputFolderTest() : oldHome_(Env("HOME")), oldConfig_(Env("XDG_CONFIG_HOME")) {
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  }
  ~OutputFolderTest() override {
    setenv("HOME", oldHome_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
  }
  static std::string Env(const char* name) { return getenv(name) ? getenv(name) : ""; }

  TempDir home;
  RecordFiles s;

 private:
  std::string oldHome_;
  std::string oldConfig_;
};

// The working folder never moves: relative paths keep following the user.
TEST_F(OutputFolderTest, ExistingFolderStaysAndTheWorkingFolderToo) {
  const auto working = std::filesystem::current_path();
  std::filesystem::create_directory(home / "rec");
  s.OutputFolder = home / "rec";
  CheckOutputFolder(s);
  EXPECT_EQ(s.OutputFolder, home / "rec");
  EXPECT_EQ(s.PrevOutputFolder, home / "rec");
  EXPECT_EQ(std::filesystem::current_path(), working);
}

TEST_F(OutputFolderTest, RelativeFolderCountsFromTheStartFolder) {
  std::filesystem::create_directory(home / "rec");
  s.OutputFolder = std::filesystem::relative(home / "rec", StartFolder()).string() + "/";
  CheckOutputFolder(s);
  EXPECT_EQ(s.OutputFolder, home / "rec");
}

TEST_F(OutputFolderTest, VanishedFolderFallsBackToTheMusicFolderCreatedIfMissing) {
  s.OutputFolder = home / "gone";
  CheckOutputFolder(s);
  EXPECT_EQ(s.OutputFolder, home / "Music");
  EXPECT_TRUE(std::filesystem::is_directory(home / "Music"));
  EXPECT_EQ(s.PrevOutputFolder, home / "Music");
}

TEST_F(OutputFolderTest, MusicFolderThatCannotBeCreatedRaisesTheError) {
  WriteFile(home / "file", "");
  setenv("HOME", (home / "file").c_str(), 1);  // Music would lie inside a plain file
  s.OutputFolder = "";
  try {
    CheckOutputFolder(s);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Can not create " + home / "file/Music");
  }
}

}  // namespace
}  // namespace brevanto
