/*
 * Tests SpectrumAveraging against an Engine driven by a simulated clock. Starting switches
 * averaging on and zeroes the count and spectra. Stopping keeps them and takes one stamp. Closing
 * stops without stamping, and the stamp appears only at the next Show. The show switches change
 * only display flags. The constructor fills in a count of 40 and one nonzero bin so that a clear
 * is visible.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "measure/averaging/SpectrumAveraging.h"

namespace brevanto {
namespace {

class AveragingRules : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the clock, engine, devices, display and stamp all
  // exist before `averaging` is constructed from them.
  AveragingRules() : engine(clock), averaging({engine, playback, recording, display}, stamp, FormatSettings{}) {
    s().AvgCount = 40;
    s().AvgSpectra[3][100] = 5.0f;
  }
  SignalState& s() { return engine.State(); }

  SimClock clock;
  Engine engine;
  PlaybackDevices playback;
  RecordingDevices recording;
  DisplaySettings display;
  int stamps = 0;
  // Each call returns the next "stampN" and counts up `stamps`, so `stamps` tells how many stamps
  // were taken.
  SharedStamp stamp{[this] { return "stamp" + std::to_string(++stamps); }};
  SpectrumAveraging averaging;
};

TEST_F(AveragingRules, StartClearsStopKeepsAndRenewsTheStamp) {
  averaging.ToggleStart();
  EXPECT_TRUE(s().AveragingOn);
  EXPECT_EQ(s().AvgCount, 0u);
  EXPECT_EQ(s().AvgSpectra[3][100], 0.0f);
  EXPECT_EQ(averaging.StartCaption(), "Stop");
  EXPECT_EQ(stamps, 0);

  s().AvgCount = 7;
  s().AvgSpectra[0][5] = 2.0f;
  // The count text is read only on Refresh, so it shows the 7 set just before.
  averaging.Refresh();
  EXPECT_EQ(averaging.CountText(), "7");
  averaging.ToggleStart();
  EXPECT_FALSE(s().AveragingOn);
  EXPECT_EQ(s().AvgCount, 7u);
  EXPECT_EQ(s().AvgSpectra[0][5], 2.0f);
  EXPECT_EQ(stamp.TestStamp, "stamp1");
  EXPECT_EQ(averaging.StartCaption(), "Start");
}

TEST_F(AveragingRules, CloseStopsKeepingAveragesAndStamp) {
  averaging.ToggleStart();
  s().AvgSpectra[2][9] = 3.0f;
  averaging.Close();
  EXPECT_FALSE(s().AveragingOn);
  EXPECT_EQ(s().AvgSpectra[2][9], 3.0f);
  EXPECT_EQ(stamps, 0);
  EXPECT_EQ(averaging.StartCaption(), "Start");
  // The stamp is taken here, on Show after Close, not at Close itself.
  averaging.Show();
  EXPECT_EQ(stamp.TestStamp, "stamp1");
}

TEST_F(AveragingRules, ShowSwitchesChangeOnlyWhatIsDrawn) {
  averaging.SetShowGenerator(false);
  averaging.SetShowRecordingDevice(false);
  EXPECT_FALSE(display.AverageShowGenerator);
  EXPECT_FALSE(display.AverageShowRecDev);
  EXPECT_EQ(s().AvgSpectra[3][100], 5.0f);
  averaging.SetShowRecordingDevice(true);
  EXPECT_TRUE(display.AverageShowRecDev);
}

}  // namespace
}  // namespace brevanto
