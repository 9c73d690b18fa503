/*
 * Runs the localization window on the simulated bench. MeasureBench takes a setup string with the
 * microphone's offset in cm and the room's speed of sound. The generator is switched to pulses
 * under the engine lock before the window is shown. The bench then runs for a given number of
 * simulated milliseconds and the window's text boxes are read.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "MeasureBench.h"

namespace brevanto {
namespace {

QString BoxText(QWidget& window, const char* name) { return window.findChild<QLineEdit*>(name)->text(); }

// The generator mode is changed only while the engine lock is held. The lock is released before
// the window is shown.
void ShowLocalizationInPulseMode(MeasureBench& m) {
  {
    auto lock = m.bench.GetEngine().Lock();
    SetGeneratorMode(m.State(), GeneratorMode::Pulses);
  }
  m.windows.ShowLocalization();
}

TEST(LocalizationBench, RoomMicPositionAtTheRoomsSpeedOfSound) {
  // One offset ahead of the centre and one behind. For 12 cm at 343 m/s the expected delay is
  // 2·120/343 ≈ 0.70 ms.
  for (double micCm : {12.0, -30.0}) {
    MeasureBench m("mic_cm=" + std::to_string(micCm) + ",room_c=343");
    m.OpenPlayback();
    m.OpenRecording(MeasureBench::RoomMic);
    ShowLocalizationInPulseMode(m);
    m.windows.Pulse().findChild<QLineEdit*>("LabEditVelocity")->setText("343");
    m.Run(2000);
    PulseTestWindow& window = m.windows.Pulse();
    EXPECT_NEAR(BoxText(window, "LabEditXi").toDouble(), micCm, 1.0) << micCm;
    // dt = 2X / c, in ms for X in cm and c in m/s.
    EXPECT_NEAR(BoxText(window, "EditPulseDelay").toDouble(), 2 * micCm * 10 / 343, 0.05) << micCm;
    EXPECT_TRUE(m.prompter.Messages.empty());
  }
}

// With no recording device the delay reads -80.00 ms. At the default 340 m/s this is 0.080 × 340 /
// 2 = 13.6 m, shown as -1360 cm.
TEST(LocalizationBench, WithoutRecordingDeviceTheBlockIsSilent) {
  MeasureBench m;
  m.OpenPlayback();
  ShowLocalizationInPulseMode(m);
  m.Run(300);
  EXPECT_EQ(BoxText(m.windows.Pulse(), "EditPulseDelay"), "-80.00");
  EXPECT_EQ(BoxText(m.windows.Pulse(), "LabEditXi"), "-1360");
}

// The window starts with its timer running and "000" shown. After closing, a delay of 19 ms, which
// would give 17 cm, must not reach the box until the window is shown again.
TEST(LocalizationBench, ClosingStopsMeasuringAndReopeningRestarts) {
  MeasureBench m;
  PulseTestWindow& window = m.windows.Pulse();
  EXPECT_TRUE(window.Timer1Running());
  EXPECT_EQ(BoxText(window, "EditPulseDelay"), "000");
  ShowLocalizationInPulseMode(m);
  m.Run(200);
  window.close();
  EXPECT_FALSE(m.State().LocalizationOn);
  EXPECT_FALSE(window.Timer1Running());
  {
    auto lock = m.bench.GetEngine().Lock();
    m.State().PulseDelayMs = 19.0f;
  }
  m.Run(200);
  EXPECT_EQ(BoxText(window, "LabEditXi"), "-1360");
  m.windows.ShowLocalization();
  EXPECT_TRUE(window.Timer1Running());
  EXPECT_TRUE(m.State().LocalizationOn);
}

}  // namespace
}  // namespace brevanto
