// The sound card report through its window, on the virtual devices and
// simulated time: the run, what the window shows, and Save Report. The
// analysis runs on the window's worker thread in real time, so a test
// waits for it with RunUntil.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>

#include "FileBytes.h"
#include "MeasureWindowsFixture.h"
#include "TempDir.h"
#include "engine/StallWatch.h"
#include "report/ReportJson.h"
#include "report/ReportPlots.h"
#include "store/StationModel.h"

namespace brevanto::test {
namespace {

constexpr int ReportMs = 20000;  // the 18.3 s capture with room to spare

std::string StepText(ReportWindow& w) { return w.findChild<QLabel*>("LabStep")->text().toStdString(); }

bool RunUntilEnded(MeasureWindowsFixture& m, ReportWindow& w) {
  return m.RunUntil([&w] { return !w.Model().Running(); });
}

TEST(ReportWindow, RunsShowsEveryFigureAndSavesHtmlWithJsonBeside) {
  const TempDir dir;
  MeasureWindowsFixture m("h2_db=-60");
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.Run(500);
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  auto* save = window.findChild<QPushButton*>("BtnSave");
  EXPECT_FALSE(save->isEnabled());

  window.BtnStartClick();
  EXPECT_EQ(window.findChild<QPushButton*>("BtnStart")->text(), "Stop");
  m.Run(3000);
  EXPECT_EQ(StepText(window), "Clock, glitches and distortion at 1 kHz");
  EXPECT_GT(window.findChild<QProgressBar*>()->value(), 0);
  m.Run(ReportMs);
  ASSERT_TRUE(RunUntilEnded(m, window));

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
  // The report states the volume it played at.
  EXPECT_NE(ReadFile(dir / "card.json").find("\"volume_percent\": 100"), std::string::npos);
  EXPECT_TRUE(m.prompter.Messages.empty());

  // Volts typed after the run apply to the report shown and saved.
  auto* fullScale = window.findChild<QLineEdit*>("EditFullScale");
  fullScale->setText("1.5");
  window.EditFullScaleDone();
  const report::Report& volts = *window.Model().Result();
  ASSERT_TRUE(volts.Find("level_dbu", report::Channel::Left));
  EXPECT_NEAR(volts.Find("level_dbu", report::Channel::Left)->Value,
              volts.Find("level", report::Channel::Left)->Value + 20 * std::log10(1.5 / 0.7746), 0.01);
  EXPECT_EQ(window.findChild<QTableWidget*>("Summary")->rowCount(), static_cast<int>(volts.Figures.size()));
  window.BtnSaveClick();
  EXPECT_NE(ReadFile(dir / "card.json").find("\"level_dbu_left\""), std::string::npos);
}

QStringList Items(ReportWindow& w, const char* name) {
  QStringList items;
  auto* box = w.findChild<QComboBox*>(name);
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

void Choose(ReportWindow& w, const char* name, const QString& text) {
  auto* box = w.findChild<QComboBox*>(name);
  ASSERT_GE(box->findText(text), 0) << text.toStdString();
  box->setCurrentIndex(box->findText(text));
}

// The row offers what the 4-channel virtual devices take, the window's own
// format first; a choice at 96 kHz 24-bit on channels 3,4 runs on streams
// of the report's own, at the window's pace on simulated time.
TEST(ReportWindow, OffersWhatTheDevicesTakeAndMeasuresAtTheChoice) {
  MeasureWindowsFixture m("channels=4,noise_db=-130,gain_db=-1");
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.Run(500);
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  const QStringList rates = Items(window, "ComboRate");
  EXPECT_EQ(rates.front(), "44.1 kHz");
  EXPECT_TRUE(rates.contains("96 kHz") && rates.contains("192 kHz")) << rates.join(" ").toStdString();
  EXPECT_EQ(Items(window, "ComboFormat"), QStringList({"16-bit", "24-bit", "32-bit", "32-bit float"}));
  EXPECT_EQ(Items(window, "ComboOutPair"), QStringList({"1,2", "3,4"}));
  EXPECT_EQ(Items(window, "ComboInPair"), QStringList({"1,2", "3,4"}));
  EXPECT_TRUE(IsDefaultChoice(window.Choice()));

  Choose(window, "ComboRate", "96 kHz");
  Choose(window, "ComboFormat", "24-bit");
  Choose(window, "ComboOutPair", "3,4");
  Choose(window, "ComboInPair", "3,4");
  {
    // At the main window's volume, half of full scale: 6 dB down.
    auto lock = m.workbench.GetEngine().Lock();
    m.workbench.Out().SetPlaybackVolume(m.State(), 32768);
  }
  window.BtnStartClick();
  ASSERT_TRUE(m.prompter.Messages.empty()) << m.prompter.Messages.front();
  EXPECT_FALSE(window.findChild<QComboBox*>("ComboRate")->isEnabled());
  EXPECT_EQ(StepText(window), "Measuring at 96 kHz, 24-bit");
  m.Run(3000);
  {
    // The main window's streams play silence meanwhile.
    auto lock = m.workbench.GetEngine().Lock();
    EXPECT_TRUE(m.State().Tap.Active);
    EXPECT_TRUE(m.State().Tap.Capture.empty());
  }
  m.Run(ReportMs);
  ASSERT_TRUE(RunUntilEnded(m, window));
  ASSERT_TRUE(window.Model().Result());
  const report::Report& r = *window.Model().Result();
  ASSERT_FALSE(r.Refusal) << *r.Refusal;
  EXPECT_EQ(r.Measured, (report::Format{96000, 24, false}));
  EXPECT_NEAR(r.Find("level", report::Channel::Left)->Value, -4 - 6.02, 0.1);
  EXPECT_NEAR(window.Model().Context().VolumePercent.value_or(0), 50, 0.01);
  EXPECT_GE(r.Find("dynamic_range", report::Channel::Left)->Value, 115);
  EXPECT_EQ(StepText(window), "Done");
  EXPECT_FALSE(m.State().Tap.Active);
  EXPECT_TRUE(window.findChild<QComboBox*>("ComboRate")->isEnabled());
  // The choice stays for the next run.
  EXPECT_EQ(window.Choice().Rate, 96000u);
}

// A device that does not take the choice is named with what it takes, and
// nothing runs.
TEST(ReportWindow, AChoiceTheDevicesRefuseSaysWhatTheyTake) {
  MeasureWindowsFixture m("lp_hz=30000");
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  Choose(window, "ComboRate", "48 kHz");
  window.BtnStartClick();
  EXPECT_FALSE(window.Model().Running());
  ASSERT_EQ(m.prompter.Messages.size(), 1u);
  EXPECT_NE(m.prompter.Messages[0].find("lp_hz 30000 Hz is above 0.49 x the rate of 48000 Hz"), std::string::npos)
      << m.prompter.Messages[0];
}

// The input's choices are the recording device's, remembered by its name;
// Compare with... draws a saved report over this one, or says why not.
TEST(ReportWindow, KeepsTheDevicesCalibrationAndComparesWithASavedReport) {
  const TempDir dir;
  std::ofstream(dir / "mic.cal") << "20 -2\n20000 1\n";
  report::Report saved;
  saved.Curves = {{"response", "Frequency response", report::Channel::Left, "dB", {{20, -0.5}, {20000, 0}}}};
  std::ofstream(dir / "before.json") << report::ReportJson(saved, {"Out", "In", "today"});
  std::ofstream(dir / "cut.json") << R"({"figures": [)";

  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  {
    m.windows.ShowWindow<ReportWindow>();
    ReportWindow& window = m.windows.Window<ReportWindow>();
    EXPECT_FALSE(window.Input().Device().empty());
    m.dialog.openAnswer = dir / "mic.cal";
    window.BtnCalibrationClick();
    EXPECT_EQ(window.findChild<QLabel*>("LabCalibration")->text(), "mic.cal");
    window.findChild<QLineEdit*>("EditFullScale")->setText("abc");
    window.EditFullScaleDone();
    ASSERT_EQ(m.prompter.Messages.size(), 1u);
    EXPECT_EQ(window.findChild<QLineEdit*>("EditFullScale")->text(), "");
  }
  // The sweep window takes the same device's file.
  m.windows.ShowWindow<SweepWindow>();
  EXPECT_EQ(m.windows.Window<SweepWindow>().Input().CalibrationName(), "mic.cal");

  ReportWindow& window = m.windows.Window<ReportWindow>();
  auto* compare = window.findChild<QPushButton*>("BtnCompare");
  m.dialog.openAnswer = dir / "cut.json";
  window.BtnCompareClick();
  EXPECT_FALSE(window.Overlay());
  ASSERT_EQ(m.prompter.Messages.size(), 2u);
  EXPECT_NE(m.prompter.Messages[1].find("cut.json"), std::string::npos) << m.prompter.Messages[1];

  m.dialog.openAnswer = dir / "before.json";
  window.BtnCompareClick();
  ASSERT_TRUE(window.Overlay());
  EXPECT_EQ(window.Overlay()->Record.Curves.size(), 1u);
  EXPECT_EQ(window.findChild<QLabel*>("LabCompared")->text(), "B: before.json");
  EXPECT_EQ(compare->text(), "End Comparison");
  window.BtnCompareClick();
  EXPECT_FALSE(window.Overlay());
  EXPECT_EQ(compare->text(), "Compare with...");
  EXPECT_EQ(m.dialog.openAsked.size(), 3u);
}

// The station row as a line uses it: the settings remembered from the last
// session, the run judged against the limits file and kept in the store
// under the serial it ran with, the serial counted up, the history read back.
TEST(ReportWindow, JudgesStoresAndListsEachRunUnderItsSerial) {
  const TempDir dir;
  MeasureWindowsFixture m("h2_db=-60");  // THD near -63 dB: outside the limits
  WriteFile(dir / "limits.txt", "thd_db -200 -70\n");
  store::StationSettings settings;
  settings.Serial = "A0007";
  settings.Operator = "ana";
  settings.AutoIncrement = true;
  settings.LimitsPath = dir / "limits.txt";
  settings.StoreRuns = true;
  settings.Store = dir / "line.sqlite";
  ASSERT_TRUE(store::WriteStationSettings(settings));  // into the fixture's settings folder

  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  const auto text = [&window](const char* name) { return window.findChild<QLabel*>(name)->text().toStdString(); };
  EXPECT_EQ(window.findChild<QLineEdit*>("EditSerial")->text(), "A0007");
  EXPECT_EQ(text("LabLimits"), "limits.txt");
  EXPECT_EQ(text("LabVerdict"), "");

  window.BtnStartClick();
  m.Run(ReportMs);
  ASSERT_TRUE(RunUntilEnded(m, window));
  window.Station().Wait();
  EXPECT_EQ(text("LabVerdict"), "FAIL");
  EXPECT_EQ(window.findChild<QLineEdit*>("EditSerial")->text(), "A0008");
  EXPECT_EQ(store::ReadStationSettings().Serial, "A0008");

  window.Station().BtnHistoryClick();
  window.Station().Wait();
  QTableWidget* history = window.Station().HistoryTable();
  ASSERT_EQ(history->rowCount(), 1);
  EXPECT_EQ(history->item(0, 1)->text(), "A0007");
  EXPECT_EQ(history->item(0, 4)->text(), "FAIL");

  m.dialog.answer = dir / "unit.html";
  window.BtnSaveClick();
  EXPECT_NE(ReadFile(dir / "unit.json").find("\"serial\": \"A0007\""), std::string::npos);
  EXPECT_TRUE(m.prompter.Messages.empty()) << m.prompter.Messages[0];
}

TEST(ReportWindow, StartWithoutARecordingDeviceSaysSoAndRunsNothing) {
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  window.BtnStartClick();
  EXPECT_FALSE(window.Model().Running());
  ASSERT_EQ(m.prompter.Messages.size(), 1u);
  EXPECT_EQ(m.prompter.Messages[0], "The recording device is not open.");
}

TEST(ReportWindow, SilentLoopIsRefusedWithTheReason) {
  MeasureWindowsFixture m("gain_db=-200,noise_db=-300");
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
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
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  window.BtnStartClick();
  m.Run(2000);
  {
    auto lock = m.workbench.GetEngine().Lock();
    m.workbench.In().CloseRecordingDevice(m.State(), 2);
  }
  m.Run(3500);
  EXPECT_FALSE(window.Model().Running());
  ASSERT_EQ(m.prompter.Messages.size(), 1u);
  EXPECT_EQ(m.prompter.Messages[0], StallWatch::Message);
}

// The window answers while its worker analyses; Stop and closing the window
// then drop the analysis, whose report never shows, and the next Start runs
// a whole report again.
TEST(ReportWindow, StopOrCloseWhileAnalysingDropsTheReport) {
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  auto* start = window.findChild<QPushButton*>("BtnStart");
  const std::function<void()> ends[] = {[&] { window.BtnStartClick(); }, [&] { window.close(); }};
  for (const auto& end : ends) {
    window.BtnStartClick();
    ASSERT_TRUE(m.RunUntil([&] { return window.Model().Analysing(); }));
    EXPECT_EQ(StepText(window), "Analysing");
    EXPECT_EQ(start->text(), "Stop");
    end();
    EXPECT_FALSE(window.Model().Running());
    EXPECT_EQ(start->text(), "Start");
    m.Run(1000);
    EXPECT_FALSE(window.Model().Result());
    EXPECT_FALSE(window.findChild<QPushButton*>("BtnSave")->isEnabled());
  }
  EXPECT_TRUE(m.prompter.Messages.empty());

  window.BtnStartClick();
  m.Run(ReportMs);
  ASSERT_TRUE(RunUntilEnded(m, window));
  ASSERT_TRUE(window.Model().Result());
  EXPECT_FALSE(window.Model().Result()->Refusal);
  EXPECT_EQ(StepText(window), "Done");
}

// The least window fits a 1024 x 600 screen with its title bar, every button
// on it; the plots shrink to one column there, stand two a row where there
// is room, and widen with a wider window, drawn again at a scale that keeps
// a picture pixel to every screen pixel of their cells.
TEST(ReportWindow, FitsASmallScreenWithEveryButtonOnItAndThePlotsShrunk) {
  MeasureWindowsFixture m;
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  const QSize least = window.minimumSizeHint();
  EXPECT_LE(least.width(), 1024);
  EXPECT_LE(least.height(), 560);
  auto* plots = window.findChild<PlotGrid*>("Plots");
  ASSERT_TRUE(plots);

  window.resize(1024, 560);
  window.grab();  // lays the window out at its new size
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(&window)) continue;
    const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
    EXPECT_TRUE(window.rect().contains(place)) << button->text().toStdString();
  }
  EXPECT_EQ(plots->Columns(), 1);
  EXPECT_LE(plots->CellRect(0).width(), report::PlotWidth);
  EXPECT_LE(plots->CellRect(0).right(), plots->width());

  window.resize(1600, 1000);
  window.grab();
  EXPECT_EQ(plots->Columns(), 2);
  const QSize cell = plots->CellRect(1).size();
  EXPECT_GT(cell.width(), report::PlotWidth);
  EXPECT_NEAR(cell.height(), cell.width() * report::PlotHeight / report::PlotWidth, 1);
  EXPECT_LE(plots->CellRect(1).right(), plots->width());
  const qreal ratio = plots->devicePixelRatioF();
  for (size_t i : {size_t{0}, report::ReportPlots().size() - 1}) {
    EXPECT_GE(plots->Image(i).width(), cell.width() * ratio) << i;
    EXPECT_EQ(plots->Image(i).devicePixelRatio(), plots->PictureScale()) << i;
  }
}

// Before any run the plots say "no data" readably on either background, and
// follow a change of scheme at the next refresh.
TEST(ReportWindow, EmptyPlotsReadOnEitherSchemeAndFollowItsChange) {
  MeasureWindowsFixture m;
  m.workbench.Display().ColorScheme = DarkScheme;
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  auto* plots = window.findChild<PlotGrid*>("Plots");
  // Pixels of the text's own colour in its box in the middle of the plot area.
  const auto textPixels = [plots] {
    const QImage& image = plots->Image(0);
    int count = 0;
    for (int y = 150; y < 172; ++y) {
      for (int x = 275; x < 330; ++x) count += (image.pixel(x, y) & 0xFFFFFF) == 0xE0E0E0;
    }
    return count;
  };
  const auto background = [plots] { return plots->Image(0).pixel(100, 60) & 0xFFFFFF; };
  EXPECT_EQ(background(), DarkColors.Background);
  EXPECT_GT(textPixels(), 10) << "no data must stand out from the dark background";

  m.workbench.Display().ColorScheme = LightScheme;
  window.Refresh();
  EXPECT_EQ(background(), LightColors.Background);
}

// Run once more by ctest at QT_SCALE_FACTOR=2, where the plots of the report
// and sweep windows must be drawn at 2x rather than pixel-doubled.
TEST(ReportWindow, PlotsAreDrawnAtTheScreensPixelRatio) {
  MeasureWindowsFixture m;
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  const int scale = CanvasScaleFor(window);
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
    EXPECT_EQ(scale, 2);
  }
  const QImage& plot = window.findChild<PlotGrid*>("Plots")->Image(0);
  EXPECT_EQ(plot.size(), QSize(report::PlotWidth * scale, report::PlotHeight * scale));
  EXPECT_EQ(plot.devicePixelRatio(), scale);

  m.windows.ShowWindow<SweepWindow>();
  const QPixmap sweep = m.windows.Window<SweepWindow>().Plot().pixmap();
  EXPECT_EQ(sweep.size(), QSize(MeasureImageWidth * scale, MeasureImageHeight * scale));
  EXPECT_EQ(sweep.devicePixelRatio(), scale);
}

// The pointer over a plot reads its frequency and level in a label beside
// it; a click pins the reading, a second click on it takes it off.
TEST(ReportWindow, PlotsReadUnderThePointerAndPinAReadingOnAClick) {
  MeasureWindowsFixture m;
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  window.resize(1600, 900);
  window.grab();
  auto* plots = window.findChild<PlotGrid*>("Plots");
  const QPoint middle = plots->CellRect(0).center();
  QTest::mouseMove(plots, middle);
  EXPECT_TRUE(plots->HoverText().isEmpty()) << "an empty plot reads nothing";

  const TempDir dir;
  report::Report saved;
  saved.Curves.push_back({"response", "Response", report::Channel::Left, "dB", {{20, -3}, {20000, 3}}});
  { std::ofstream(dir / "b.json") << report::ReportJson(saved, {"Out", "In", "today"}); }
  m.dialog.openAnswer = dir / "b.json";
  window.BtnCompareClick();
  ASSERT_TRUE(window.Overlay()) << (m.prompter.Messages.empty() ? "" : m.prompter.Messages.back());
  QTest::mouseMove(plots, middle + QPoint(1, 0));
  EXPECT_TRUE(plots->HoverText().endsWith(" dB")) << plots->HoverText().toStdString();
  EXPECT_TRUE(plots->HoverText().contains("Hz, ")) << plots->HoverText().toStdString();

  QTest::mouseClick(plots, Qt::LeftButton, {}, middle);
  ASSERT_EQ(plots->Pins().size(), 1u);
  EXPECT_EQ(plots->Pins()[0].Index, 0u);
  QTest::mouseClick(plots, Qt::LeftButton, {}, middle + QPoint(1, 1));
  EXPECT_TRUE(plots->Pins().empty());
}

TEST(ReportWindow, EscapeClosesItAskingFirstWhileARunWouldBeLost) {
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  const auto escape = [&window] {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
  };
  escape();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(m.prompter.Questions.empty()) << "nothing to lose, nothing asked";

  m.windows.ShowWindow<ReportWindow>();
  window.BtnStartClick();
  m.Run(1000);
  m.prompter.Answers = {false};
  escape();
  EXPECT_EQ(m.prompter.Questions.size(), 1u);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.Model().Running());
  m.prompter.Answers = {true};
  escape();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.Model().Running());
}

}  // namespace
}  // namespace brevanto::test
