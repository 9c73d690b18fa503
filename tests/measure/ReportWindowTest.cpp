// The sound card report through its window, on the virtual devices and
// simulated time: the run, what the window shows, and Save Report.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <string>

#include "FileBytes.h"
#include "MeasureWindowsFixture.h"
#include "TempDir.h"

namespace brevanto::test {
namespace {

constexpr int ReportMs = 20000;  // the 18.3 s capture with room to spare

std::string StepText(ReportWindow& w) { return w.findChild<QLabel*>("LabStep")->text().toStdString(); }

TEST(ReportWindow, RunsShowsEveryFigureAndSavesHtmlWithJsonBeside) {
  const TempDir dir;
  MeasureWindowsFixture m("h2_db=-60");
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.Run(500);
  m.windows.ShowSoundCardReport();
  ReportWindow& window = m.windows.Report();
  auto* save = window.findChild<QPushButton*>("BtnSave");
  EXPECT_FALSE(save->isEnabled());

  window.BtnStartClick();
  EXPECT_EQ(window.findChild<QPushButton*>("BtnStart")->text(), "Stop");
  m.Run(3000);
  EXPECT_EQ(StepText(window), "Clock, glitches and distortion at 1 kHz");
  EXPECT_GT(window.findChild<QProgressBar*>()->value(), 0);
  m.Run(ReportMs);

  ASSERT_TRUE(window.Model().Result());
  const report::Report& r = *window.Model().Result();
  ASSERT_FALSE(r.Refusal);
  EXPECT_EQ(StepText(window), "Done");
  EXPECT_EQ(window.findChild<QPushButton*>("BtnStart")->text(), "Start");
  EXPECT_EQ(window.findChild<QTableWidget*>("Summary")->rowCount(), static_cast<int>(r.Figures.size()));
  // The 2nd harmonic falls with the level: 3 dB below the cable's at -3 dBFS.
  EXPECT_NEAR(r.Find("thd_db", report::Channel::Left)->Value, -63, 0.5);

  ASSERT_TRUE(save->isEnabled());
  m.dialog.answer = dir / "card.html";
  window.BtnSaveClick();
  EXPECT_NE(ReadFile(dir / "card.html").find("<h1>Sound card report</h1>"), std::string::npos);
  EXPECT_NE(ReadFile(dir / "card.json").find("\"thd_db_left\""), std::string::npos);
  EXPECT_TRUE(m.prompter.Messages.empty());
}

TEST(ReportWindow, StartWithoutARecordingDeviceSaysSoAndRunsNothing) {
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.windows.ShowSoundCardReport();
  ReportWindow& window = m.windows.Report();
  window.BtnStartClick();
  EXPECT_FALSE(window.Model().Running());
  ASSERT_EQ(m.prompter.Messages.size(), 1u);
  EXPECT_EQ(m.prompter.Messages[0], "The recording device is not open.");
}

TEST(ReportWindow, SilentLoopIsRefusedWithTheReason) {
  MeasureWindowsFixture m("gain_db=-200,noise_db=-300");
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.windows.ShowSoundCardReport();
  ReportWindow& window = m.windows.Report();
  window.BtnStartClick();
  // Told once the tone could have come back over the slowest loop measured.
  m.Run(4000);
  EXPECT_FALSE(window.Model().Running());
  EXPECT_EQ(StepText(window), "Refused");
  ASSERT_EQ(m.prompter.Messages.size(), 1u);
  EXPECT_NE(m.prompter.Messages[0].find("Nothing comes back"), std::string::npos);
  EXPECT_FALSE(window.findChild<QPushButton*>("BtnSave")->isEnabled());
}

TEST(ReportWindow, RecordingDeviceClosedDuringTheRunEndsItWithTheReason) {
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.windows.ShowSoundCardReport();
  ReportWindow& window = m.windows.Report();
  window.BtnStartClick();
  m.Run(2000);
  {
    auto lock = m.workbench.GetEngine().Lock();
    m.workbench.In().CloseRecordingDevice(m.State(), 2);
  }
  m.Run(3500);
  EXPECT_FALSE(window.Model().Running());
  ASSERT_EQ(m.prompter.Messages.size(), 1u);
  EXPECT_EQ(m.prompter.Messages[0], "The recording device delivered no audio for 3 s: the report stopped.");
}

}  // namespace
}  // namespace brevanto::test
