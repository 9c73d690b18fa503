#include "files/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <filesystem>
#include <functional>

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

// Rounding never takes a speed out of its range: 0.4 m/s is no 0.
TEST_F(SettingsTest, SpeedIsRoundedHalfToEvenWithinItsRange) {
  const std::pair<const char*, float> cases[] = {{"343.5", 344}, {"342.5", 342}, {"343.7", 344}, {"340", 340},
                                                 {"0.4", 0.4f},  {"0.5", 0.5f},  {"1.5", 2},     {"100000", 100000}};
  for (const auto& [stored, speed] : cases) {
    Store({{"Sound Speed", stored}});
    ReadSettings(s, prompter);
    EXPECT_EQ(s.SoundSpeed, speed) << stored;
  }
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(SettingsTest, SpeedOutsideItsRangeKeepsTheDefaultAndStatesTheRange) {
  for (const char* stored : {"inf", "1e39", "0", "-340", "100001"}) {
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

// Where the settings are looked for before Qt opens them is where Qt keeps
// them.
TEST_F(SettingsTest, AFileThatIsNoSettingsFileIsIgnoredSaidAndKeptAsItIs) {
  struct Case {
    const char* Name;
    std::function<void(const std::string&)> Make;
    const char* Said;
  };
  const Case cases[] = {
      // A FIFO would block the start until someone wrote to it.
      {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "is not a regular file"},
      // Qt takes a minute over a value of megabytes.
      {"huge", [](const std::string& path) { WriteFile(path, "[General]\nColor=" + std::string(100000, '2') + "\n"); },
       "is larger than 64 kB"},
      {"binary", [](const std::string& path) { WriteFile(path, std::string("[General]\nColor=2\n\0\x01\xff", 21)); },
       "holds binary data"},
  };
  {
    QSettings qt("Mireldon", "Brevanto");
    ASSERT_EQ(qt.fileName().toStdString(), ConfFile());
  }
  for (const Case& c : cases) {
    std::filesystem::remove_all(ConfFile());
    std::filesystem::create_directories(std::filesystem::path(ConfFile()).parent_path());
    c.Make(ConfFile());
    const std::string bytes = std::filesystem::is_regular_file(ConfFile()) ? ReadFile(ConfFile()) : "";
    prompter.Messages.clear();
    s.ColorScheme = 7;
    ReadSettings(s, prompter);
    EXPECT_EQ(s.ColorScheme, 1) << c.Name;
    ASSERT_EQ(prompter.Messages.size(), 1u) << c.Name;
    EXPECT_NE(prompter.Messages[0].find(ConfFile() + " " + c.Said), std::string::npos) << prompter.Messages[0];

    s.ColorScheme = 2;
    WriteSettings(s, prompter);
    ASSERT_EQ(prompter.Messages.size(), 2u) << c.Name;
    EXPECT_NE(prompter.Messages[1].find("Can not save the settings to " + ConfFile()), std::string::npos)
        << prompter.Messages[1];
    if (bytes.empty()) {
      EXPECT_TRUE(std::filesystem::is_fifo(ConfFile())) << c.Name;
    } else {
      EXPECT_EQ(ReadFile(ConfFile()), bytes) << c.Name;
    }
  }
  std::filesystem::remove_all(ConfFile());
}

// A folder that stood in for a missing one is not saved over the user's.
TEST_F(SettingsTest, SavesTheMissingFolderNotTheOneStandingInForIt) {
  s.OutputFolder = "/home/u/Music";
  s.MissingOutputFolder = "/media/stick/takes";
  s.SoundSpeed = 343;
  WriteSettings(s, prompter);
  StoredSettings next;
  ReadSettings(next, prompter);
  EXPECT_EQ(next.OutputFolder, "/media/stick/takes");
  EXPECT_TRUE(prompter.Messages.empty());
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
  // Kept, and said: the recordings go elsewhere until it is back.
  EXPECT_EQ(s.MissingOutputFolder, home / "gone");
  EXPECT_NE(MissingFolderNotice(s).find("output folder " + home / "gone" + " does not exist"), std::string::npos);
  EXPECT_NE(MissingFolderNotice(s).find("recordings go to " + home / "Music"), std::string::npos);

  // On the first run there is nothing to miss.
  s.OutputFolder.clear();
  CheckOutputFolder(s);
  EXPECT_EQ(s.MissingOutputFolder, "");
  EXPECT_EQ(MissingFolderNotice(s), "");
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
