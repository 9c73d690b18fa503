#include "engine/Defaults.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Measurements.h"
#include "graph/DisplaySettings.h"

namespace brevanto {
namespace {

TEST(Defaults, SetTheStartUpState) {
  auto s = std::make_unique<SignalState>();
  ApplyEngineDefaults(*s);
  EXPECT_TRUE(s->GeneratorOn);
  EXPECT_TRUE(s->SineMode() && !s->NoiseMode() && !s->PulseMode());
  EXPECT_EQ(s->FreqL, 10.0f);
  EXPECT_EQ(s->FreqR, 20.0f);
  EXPECT_EQ(s->PulseWidthL, 1);
  EXPECT_EQ(s->PulseWidthR, 1);
  // The audio format is no setting: it is constant.
  static_assert(SampleRateHz == 44100 && BlockFramesConst == 4410 && BlockSamplesConst == 8820);
  static_assert(SpectrumBinsConst == 1858);
  EXPECT_EQ(BinFrequency(1858), 20004.34375f);
  // The display starts as the window shows it; the colour scheme is the
  // stored settings' to give.
  const DisplaySettings display;
  for (int panel = 1; panel <= 2; ++panel) {
    EXPECT_TRUE(display.LogSpectrum[panel]);
    EXPECT_EQ(display.TimeScale[panel], 10.0f);
    EXPECT_EQ(display.WaveAmpScale[panel], 100);
    EXPECT_EQ(display.SpecAmpScale[panel], 100);
    EXPECT_EQ(display.FreqSpan[panel], 20);
  }
  EXPECT_TRUE(display.AverageShowGenerator && display.AverageShowRecDev && display.LevelInDb);
  // Slot 1 shows 0 until its first block, slot 2 the floor.
  EXPECT_EQ(s->ToneDbL[1], 0);
  EXPECT_EQ(s->ToneDbL[2], -120.0f);
  EXPECT_EQ(s->ToneDbR[2], -120.0f);
  EXPECT_FALSE(s->RecDeviceOpen[2]);
}

}  // namespace
}  // namespace brevanto
