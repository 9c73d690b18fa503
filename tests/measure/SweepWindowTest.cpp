/*
 * Drives the sweep window on simulated time through the measuring windows' fixture and checks
 * three things. A complete sweep through the virtual loopback cable is checked against the sweep
 * grid and the end state of window and generator, and its saved CSV is checked against the cable
 * model's response. Closing the window mid-sweep is answered No and then Yes. A cable with no gain
 * is reported beside the plot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "MeasureWindowsFixture.h"
#include "TempDir.h"
#include "audio/VirtualConfig.h"
#include "engine/Measurements.h"

namespace brevanto::test {
namespace {

// Reads the whole file in binary so the CRLF line ends survive, then splits on CRLF; any text
// after the last CRLF is not returned.
std::vector<std::string> CsvLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines;
  std::string all = text.str(), line;
  for (size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(all.substr(start, end - start));
  }
  return lines;
}

TEST(SweepWindow, CompleteSweepMeasuresTheCableResponse) {
  TempDir folder;
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  // A second of ticks lets the opened devices run before the window shows.
  m.Run(1000);
  m.windows.ShowWindow<SweepWindow>();
  m.Run(250);
  m.windows.Window<SweepWindow>().BtnStartClick();
  // The marker's way through the cable, then 280 steps of 500 ms.
  m.Run(143000);

  const SweepData& sweep = m.windows.Window<SweepWindow>().Model().Data();
  const SignalState& s = m.State();
  ASSERT_EQ(sweep.SweepPoints, 280);
  struct Point {
    int index;
    float hz;
  } grid[] = {{0, 10}, {99, 1000}, {100, 1050}, {179, 5000}, {229, 10000}, {279, 20000}};
  for (const Point& p : grid) EXPECT_EQ(sweep.SweepFreqL[p.index], p.hz) << p.index;
  for (int i = 0; i < 280; ++i) ASSERT_EQ(sweep.SweepFreqR[i], sweep.SweepFreqL[i]) << i;
  EXPECT_FALSE(sweep.SweepOn);
  EXPECT_EQ(s.FreqL, 0.0f);
  EXPECT_EQ(s.FreqR, 0.0f);
  EXPECT_EQ(m.windows.Window<SweepWindow>().findChild<QPushButton*>("BtnStart")->text(), "Start");
  // An empty label means the sweep's check named no problem.
  EXPECT_EQ(m.windows.Window<SweepWindow>().findChild<QLabel*>("LabCheck")->text(), "");

  // The fixture's file dialog returns this path when the save asks for one.
  m.dialog.answer = folder / "response.csv";
  m.windows.Window<SweepWindow>().menuSaveClick();
  ASSERT_TRUE(m.prompter.Messages.empty()) << m.prompter.Messages[0];
  EXPECT_EQ(m.dialog.asked.back().DefaultName, "SineSweep-stamp2");
  const std::vector<std::string> lines = CsvLines(folder / "response.csv");
  // Two header rows and 279 points: the sweep stored 280, but the first row below is 20 Hz, so the
  // 10 Hz point is not written.
  ASSERT_EQ(lines.size(), 281u);
  EXPECT_EQ(lines[0], "Frequency,Response-Virtual Loopback,Response-Virtual Loopback");
  EXPECT_EQ(lines[1], "Hz,Units,dB");
  const VirtualConfig cable = ParseVirtualConfig("");
  for (size_t row = 2; row < lines.size(); ++row) {
    std::stringstream fields(lines[row]);
    double hz = 0, amplitude = 0, db = 0;
    char comma = 0;
    // Each comma is read into a char, leaving hz, amplitude and dB as numbers.
    fields >> hz >> comma >> amplitude >> comma >> db;
    // The fixture was built with no cable text, so the empty config gives the same default cable.
    // A full-scale 32767 tone times the cable's magnitude at that frequency gives the expected
    // level.
    const double expected = LevelDb(static_cast<float>(32767 * CableMagnitude(cable, hz)));
    EXPECT_NEAR(db, expected, 0.3) << lines[row];
  }
  EXPECT_EQ(lines[2].substr(0, 3), "20,");
  EXPECT_EQ(lines.back().substr(0, 6), "20000,");
}

TEST(SweepWindow, ClosingAsksAndNoKeepsTheSweepYesStopsItKeepingTimeScales) {
  MeasureWindowsFixture m;
  m.windows.ShowWindow<SweepWindow>();
  SweepWindow& window = m.windows.Window<SweepWindow>();
  m.Run(250);
  window.BtnStartClick();
  // No device is open: the marker never comes back, and after waiting for
  // it the sweep steps every 500 ms.
  for (int ms = 0; ms < 10000 && m.windows.Window<SweepWindow>().Model().Data().SweepPoints < 2; ms += 500) m.Run(500);
  // Set so the Yes close below can show that it leaves time scales as they are.
  m.workbench.Display().TimeScale[1] = 0.5f;
  ASSERT_EQ(m.windows.Window<SweepWindow>().Model().Data().SweepPoints, 2);

  m.prompter.Answers = {false};
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(m.prompter.Questions.back(), "Are you sure you want to interrupt test?");
  m.Run(500);
  // The No answer left the sweep stepping, so one more 500 ms gives a third point.
  EXPECT_EQ(m.windows.Window<SweepWindow>().Model().Data().SweepPoints, 3);
  EXPECT_TRUE(m.windows.Window<SweepWindow>().Model().Data().SweepOn);

  m.prompter.Answers = {true};
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(m.windows.Window<SweepWindow>().Model().Data().SweepOn);
  EXPECT_EQ(m.windows.Window<SweepWindow>().Model().Data().SweepPoints, 3);
  EXPECT_EQ(m.State().FreqL, 10.0f);
  EXPECT_EQ(m.State().FreqR, 20.0f);
  EXPECT_EQ(m.workbench.Display().TimeScale[1], 0.5f);
}

// A cable that carries nothing: the window says so beside the plot.
TEST(SweepWindow, SilentCableIsNamedBesideThePlot) {
  // At -200 dB the cable passes nothing.
  MeasureWindowsFixture m("gain_db=-200");
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.windows.ShowWindow<SweepWindow>();
  m.Run(250);
  m.windows.Window<SweepWindow>().BtnStartClick();
  // Ten seconds is far short of a whole sweep's 143.
  m.Run(10000);
  const QLabel* check = m.windows.Window<SweepWindow>().findChild<QLabel*>("LabCheck");
  EXPECT_EQ(check->text(), "No signal: the recording device heard nothing.");
  // The tooltip holds the check's longer problem text.
  EXPECT_NE(check->toolTip().toStdString().find("no signal"), std::string::npos);
}

}  // namespace
}  // namespace brevanto::test
