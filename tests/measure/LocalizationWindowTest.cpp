#include <gtest/gtest.h>

#include <QLineEdit>

#include "MeasureWindowsFixture.h"

namespace brevanto::test {
namespace {

QString BoxText(QWidget& window, const char* name) { return window.findChild<QLineEdit*>(name)->text(); }

// A box shows all of its text when, scrolled to the text's end, its left
// edge still holds the first character (a box too narrow hides the sign).
bool ShowsWhole(QWidget& window, const char* name) {
  QLineEdit& box = *window.findChild<QLineEdit*>(name);
  box.end(false);
  box.grab();  // the box works out its scrolling when it paints
  return box.cursorPositionAt(QPoint(1, box.height() / 2)) == 0;
}

void ShowLocalizationInPulseMode(MeasureWindowsFixture& m) {
  {
    auto lock = m.workbench.GetEngine().Lock();
    SetGeneratorMode(m.State(), GeneratorMode::Pulses);
  }
  m.windows.ShowWindow<LocalizationWindow>();
}

TEST(LocalizationWindow, RoomMicPositionAtTheRoomsSpeedOfSound) {
  for (double micCm : {12.0, -30.0}) {
    MeasureWindowsFixture m("mic_cm=" + std::to_string(micCm) + ",room_c=343");
    m.OpenPlayback();
    m.OpenRecording(MeasureWindowsFixture::RoomMic);
    ShowLocalizationInPulseMode(m);
    m.windows.Window<LocalizationWindow>().findChild<QLineEdit*>("LabEditVelocity")->setText("343");
    m.Run(2000);
    LocalizationWindow& window = m.windows.Window<LocalizationWindow>();
    EXPECT_NEAR(BoxText(window, "LabEditXi").toDouble(), micCm, 1.0) << micCm;
    // dt = 2X / c, in ms for X in cm and c in m/s.
    EXPECT_NEAR(BoxText(window, "EditPulseDelay").toDouble(), 2 * micCm * 10 / 343, 0.05) << micCm;
    EXPECT_TRUE(m.prompter.Messages.empty());
  }
}

TEST(LocalizationWindow, WithoutRecordingDeviceTheBlockIsSilent) {
  MeasureWindowsFixture m;
  m.OpenPlayback();
  ShowLocalizationInPulseMode(m);
  m.Run(300);
  EXPECT_EQ(BoxText(m.windows.Window<LocalizationWindow>(), "EditPulseDelay"), "-80.00");
  EXPECT_EQ(BoxText(m.windows.Window<LocalizationWindow>(), "LabEditXi"), "-1360");
  EXPECT_TRUE(ShowsWhole(m.windows.Window<LocalizationWindow>(), "EditPulseDelay"));
  EXPECT_TRUE(ShowsWhole(m.windows.Window<LocalizationWindow>(), "LabEditXi"));
}

TEST(LocalizationWindow, ClosingStopsMeasuringAndReopeningRestarts) {
  MeasureWindowsFixture m;
  LocalizationWindow& window = m.windows.Window<LocalizationWindow>();
  EXPECT_TRUE(window.Timer1Running());
  EXPECT_EQ(BoxText(window, "EditPulseDelay"), "000");
  ShowLocalizationInPulseMode(m);
  m.Run(200);
  window.close();
  EXPECT_FALSE(m.windows.Window<LocalizationWindow>().Model().Figures().LocalizationOn);
  EXPECT_FALSE(window.Timer1Running());
  m.windows.Window<LocalizationWindow>().Model().Figures().PulseDelayMs = 19.0f;
  m.Run(200);
  EXPECT_EQ(BoxText(window, "LabEditXi"), "-1360");
  m.windows.ShowWindow<LocalizationWindow>();
  EXPECT_TRUE(window.Timer1Running());
  EXPECT_TRUE(m.windows.Window<LocalizationWindow>().Model().Figures().LocalizationOn);
}

}  // namespace
}  // namespace brevanto::test
