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
  m.windows.ShowLocalization();
}

TEST(LocalizationWindow, RoomMicPositionAtTheRoomsSpeedOfSound) {
  for (double micCm : {12.0, -30.0}) {
    MeasureWindowsFixture m("mic_cm=" + std::to_string(micCm) + ",room_c=343");
    m.OpenPlayback();
    m.OpenRecording(MeasureWindowsFixture::RoomMic);
    ShowLocalizationInPulseMode(m);
    m.windows.Localization().findChild<QLineEdit*>("LabEditVelocity")->setText("343");
    m.Run(2000);
    LocalizationWindow& window = m.windows.Localization();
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
  EXPECT_EQ(BoxText(m.windows.Localization(), "EditPulseDelay"), "-80.00");
  EXPECT_EQ(BoxText(m.windows.Localization(), "LabEditXi"), "-1360");
  EXPECT_TRUE(ShowsWhole(m.windows.Localization(), "EditPulseDelay"));
  EXPECT_TRUE(ShowsWhole(m.windows.Localization(), "LabEditXi"));
}

TEST(LocalizationWindow, ClosingStopsMeasuringAndReopeningRestarts) {
  MeasureWindowsFixture m;
  LocalizationWindow& window = m.windows.Localization();
  EXPECT_TRUE(window.Timer1Running());
  EXPECT_EQ(BoxText(window, "EditPulseDelay"), "000");
  ShowLocalizationInPulseMode(m);
  m.Run(200);
  window.close();
  EXPECT_FALSE(m.windows.Localization().Model().Figures().LocalizationOn);
  EXPECT_FALSE(window.Timer1Running());
  m.windows.Localization().Model().Figures().PulseDelayMs = 19.0f;
  m.Run(200);
  EXPECT_EQ(BoxText(window, "LabEditXi"), "-1360");
  m.windows.ShowLocalization();
  EXPECT_TRUE(window.Timer1Running());
  EXPECT_TRUE(m.windows.Localization().Model().Figures().LocalizationOn);
}

}  // namespace
}  // namespace brevanto::test
