/*
 * Tests the MP3 conversion window. It takes the last recording path and output folder from the
 * recorder's files under the engine lock. Each showing resets bit rate and mode and offers
 * conversion only when there is a recording. It runs an executable named lame found through PATH.
 * Timer1Timer is called by hand to poll the encoder and update the busy cursor and Cancel button.
 * A named pipe holds the script open, so the test decides when it ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "MeasureWindowsFixture.h"
#include "TempDir.h"

namespace brevanto::test {
namespace {

class ConvertMp3 : public ::testing::Test {
 protected:
  void ShowWithRecording(const std::string& path) {
    {
      auto lock = m.workbench.GetEngine().Lock();
      RecordFiles& files = m.workbench.GetRecorder().Files();
      files.RecordFilePath = path;
      files.OutputFolder = folder.Path();
    }
    m.windows.ShowWindow<ConvertMp3Window>();
  }
  QComboBox& Box(const char* name) { return *window().findChild<QComboBox*>(name); }
  ConvertMp3Window& window() { return m.windows.Window<ConvertMp3Window>(); }

  TempDir folder;
  MeasureWindowsFixture m;
};

TEST_F(ConvertMp3, EveryShowingStartsFrom128StereoAndOffersTheLastRecording) {
  ShowWithRecording(folder / "record012.wav");
  EXPECT_EQ(window().findChild<QLabel*>("LabFileName")->text(), "record012.wav to record012.mp3");
  EXPECT_TRUE(window().findChild<QPushButton*>("BtnConvert")->isEnabled());
  Box("CmbBoxBitRate").setEditText("256");
  Box("CmbBoxMode").setEditText("mono");
  window().close();

  // With an empty path there is no file name and Convert is disabled, and the edited 256/mono
  // settings are gone.
  ShowWithRecording("");
  EXPECT_EQ(Box("CmbBoxBitRate").currentText(), "128");
  EXPECT_EQ(Box("CmbBoxMode").currentText(), "stereo");
  EXPECT_EQ(window().findChild<QLabel*>("LabFileName")->text(), "");
  EXPECT_FALSE(window().findChild<QPushButton*>("BtnConvert")->isEnabled());
  window().close();
}

// A stand-in encoder on PATH that records its arguments and runs until the
// test lets it finish, so the busy cursor can be watched without timing.
TEST_F(ConvertMp3, BusyCursorShowsExactlyWhileTheEncoderRunsAndTheWindowIsOpen) {
  const std::string bin = folder / "bin";
  std::filesystem::create_directory(bin);
  const std::string gate = folder / "gate";
  // The script blocks reading this pipe until the test writes a line into it.
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  {
    std::ofstream script(bin + "/lame");
    // The script writes its arguments to args.txt in its working directory, then waits on the
    // pipe.
    script << "#!/bin/sh\necho \"$@\" > args.txt\nread line < '" << gate << "'\n";
  }
  std::filesystem::permissions(bin + "/lame", std::filesystem::perms::owner_all);
  // PATH may be unset, so a null result falls back to an empty string.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

  ShowWithRecording(folder / "record012.wav");
  Box("CmbBoxBitRate").setEditText("192");
  Box("CmbBoxMode").setEditText("joint stereo");
  // The script is found only while the patched PATH is set; PATH is restored right after the
  // click.
  window().BtnConvertClick();
  ::setenv("PATH", oldPath.c_str(), 1);
  window().Timer1Timer();
  EXPECT_TRUE(window().BusyCursorShown());
  EXPECT_NE(QApplication::overrideCursor(), nullptr);

  // Closing drops the override cursor and stops the timer, while the encoder stays busy, as the
  // reshowing and assertion below show.
  window().close();  // the encoder goes on, the cursor does not
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(window().Timer1Running());
  ShowWithRecording(folder / "record012.wav");
  window().Timer1Timer();
  EXPECT_TRUE(window().BusyCursorShown());

  ASSERT_TRUE(window().Model().Busy());
  // Opening the pipe for writing waits for the script's reader, and the written line lets `read`
  // return so the script exits.
  std::ofstream(gate) << "done\n";
  // Polls for up to 500 × 10 ms = 5 s for the encoder to finish.
  for (int i = 0; i < 500 && window().Model().Busy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  window().Timer1Timer();
  EXPECT_FALSE(window().BusyCursorShown());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // args.txt is read from the temporary folder, so the script ran there and was given relative
  // file names, with 192 passed as "-b 192" and joint stereo as "-m j".
  std::ifstream args(folder / "args.txt");
  std::string line;
  std::getline(args, line);
  EXPECT_EQ(line, "-b 192 -m j record012.wav record012.mp3");

  // Cancel, enabled only while an encoder runs, ends one that hangs.
  EXPECT_FALSE(window().findChild<QPushButton*>("BtnCancel")->isEnabled());
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  // Nothing writes to the pipe this time, so the script stays blocked until Cancel ends it.
  window().BtnConvertClick();
  ::setenv("PATH", oldPath.c_str(), 1);
  window().Timer1Timer();
  EXPECT_TRUE(window().findChild<QPushButton*>("BtnCancel")->isEnabled());
  window().BtnCancelClick();
  EXPECT_FALSE(window().Model().Busy());
  EXPECT_FALSE(window().BusyCursorShown());
  EXPECT_FALSE(window().findChild<QPushButton*>("BtnCancel")->isEnabled());
  window().close();
}

}  // namespace
}  // namespace brevanto::test
