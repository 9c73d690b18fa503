/*
 * Tests the GraphState helpers on fresh default DisplaySettings and GraphState from the fixture.
 * The cases cover where the main and measurement plot frames fall and how the colour scheme is
 * chosen, stored back and toggled, including the fallbacks for missing or unknown values. They
 * also cover how track-bar positions map to scale values for one panel without touching the other.
 */
#include "graph/GraphState.h"

#include <tuple>

#include <gtest/gtest.h>

namespace brevanto {
namespace {

class GraphStateTest : public testing::Test {
 protected:
  DisplaySettings s;
  GraphState g;
};

TEST_F(GraphStateTest, MainAndTestFramesFollowTheImageSizes) {
  ApplyColorScheme(s, g);
  SetMeasurePlotFrame(g);
  // The main frame spans 25..455 by 16..275, so it is 259 rows between top and bottom edges.
  EXPECT_EQ(std::tie(g.PlotLeft, g.PlotTop, g.PlotRight, g.PlotBottom), std::make_tuple(25, 16, 455, 275));
  // The middle row 145 and the quarter rows 80 and 210 sit 65 rows apart.
  EXPECT_EQ(std::tie(g.PlotQuarter1, g.PlotMiddle, g.PlotQuarter3), std::make_tuple(80, 145, 210));
  EXPECT_EQ(std::tie(g.TestPlotLeft, g.TestPlotTop, g.TestPlotRight, g.TestPlotBottom),
            std::make_tuple(25, 16, 657, 403));
}

TEST_F(GraphStateTest, NothingStoredMeansDarkAndTheMenuToggleSwitchesBackAndForth) {
  // 0 stands for nothing stored. Apply writes the dark scheme, 1, back into the settings.
  s.ColorScheme = 0;
  ApplyColorScheme(s, g);
  EXPECT_EQ(s.ColorScheme, 1);
  EXPECT_TRUE(g.DarkBackgroundChecked);
  // Under the dark scheme, every trace set gets yellow for left and green for right.
  EXPECT_EQ(g.PlotColors.Background, 0x00003Cu);
  for (const TraceColors& t : g.PlotColors.Trace) {
    EXPECT_EQ(t.Left, 0xFFFF00u);
    EXPECT_EQ(t.Right, 0x00FF00u);
  }

  // Toggling from 1 stores 2. The light scheme gives trace set 0 darker colours than sets 1 and 2.
  ToggleColorScheme(s, g);
  EXPECT_EQ(s.ColorScheme, 2);
  EXPECT_FALSE(g.DarkBackgroundChecked);
  EXPECT_EQ(g.PlotColors.Background, 0xF0F0F0u);
  EXPECT_EQ(g.PlotColors.Trace[0].Left, 0x000000u);
  EXPECT_EQ(g.PlotColors.Trace[0].Right, 0x00AF00u);
  for (int set : {1, 2}) {
    EXPECT_EQ(g.PlotColors.Trace[set].Left, 0xB4B400u);
    EXPECT_EQ(g.PlotColors.Trace[set].Right, 0x009600u);
  }

  // A second toggle brings back scheme 1 and its table.
  ToggleColorScheme(s, g);
  EXPECT_EQ(s.ColorScheme, 1);
  EXPECT_EQ(g.PlotColors.Background, 0x00003Cu);
  EXPECT_TRUE(g.DarkBackgroundChecked);
}

TEST_F(GraphStateTest, NegativeSchemeBecomesDarkUnknownSchemeKeepsTheTable) {
  // A negative value is treated like nothing stored and becomes 1.
  s.ColorScheme = -4;
  ApplyColorScheme(s, g);
  EXPECT_EQ(s.ColorScheme, 1);

  s.ColorScheme = 2;
  ApplyColorScheme(s, g);
  // An unknown 7 is kept as stored, and the light table from the previous apply stays in use.
  s.ColorScheme = 7;
  ApplyColorScheme(s, g);
  EXPECT_EQ(s.ColorScheme, 7);
  EXPECT_EQ(g.PlotColors.Background, 0xF0F0F0u);
  EXPECT_FALSE(g.DarkBackgroundChecked);
  // The frame is still set on an unknown scheme.
  EXPECT_EQ(g.PlotRight, 455);
}

TEST_F(GraphStateTest, UnknownStoredSchemeAtStartStillDrawsReadableColours) {
  // With no earlier table, an unknown 3 gets the dark colours, but unlike scheme 1 it leaves the
  // dark menu check off.
  s.ColorScheme = 3;
  ApplyColorScheme(s, g);
  EXPECT_EQ(g.PlotColors.Background, 0x00003Cu);
  EXPECT_EQ(g.PlotColors.Trace[1].Left, 0xFFFF00u);
  EXPECT_FALSE(g.DarkBackgroundChecked);
}

TEST_F(GraphStateTest, TrackBarPositionsSelectScaleValues) {
  // Panel 2 is changed below, so panel 1's time scale must keep this value.
  const float otherTimeScale = s.TimeScale[1];
  // Position 5 gives a 1 kHz span and position 1 gives 20.
  SetPlotScale(s, 1, 5, PlotScale::FreqSpan);
  EXPECT_EQ(s.FreqSpan[1], 1);
  SetPlotScale(s, 1, 1, PlotScale::FreqSpan);
  EXPECT_EQ(s.FreqSpan[1], 20);
  SetPlotScale(s, 2, 5, PlotScale::TimeScale);
  EXPECT_FLOAT_EQ(s.TimeScale[2], 0.5f);
  EXPECT_EQ(s.TimeScale[1], otherTimeScale);  // the other panel is untouched
  SetPlotScale(s, 1, 7, PlotScale::TimeScale);
  // Position 7 has a time-scale value even though it has no frequency-span value.
  EXPECT_EQ(s.TimeScale[1], 0.1f);
  SetPlotScale(s, 2, 3, PlotScale::WaveAmpScale);
  EXPECT_EQ(s.WaveAmpScale[2], 5);
  SetPlotScale(s, 1, 6, PlotScale::SpecAmpScale);
  EXPECT_EQ(s.SpecAmpScale[1], 50);
}

TEST_F(GraphStateTest, PositionsOrPanelsWithoutValueChangeNothing) {
  // Moving panel 1 off its defaults first means the copies below hold known values, and any call
  // that wrote to them would show.
  SetPlotScale(s, 1, 3, PlotScale::FreqSpan);
  SetPlotScale(s, 1, 3, PlotScale::WaveAmpScale);
  SetPlotScale(s, 1, 3, PlotScale::TimeScale);
  const auto freqSpan = s.FreqSpan;
  const auto timeScale = s.TimeScale;
  const auto waveAmpScale = s.WaveAmpScale;
  const auto specAmpScale = s.SpecAmpScale;
  // Positions 6 and 7 for FreqSpan, 0 for TimeScale, 8 for WaveAmpScale and -1 for SpecAmpScale
  // have no value. Panels 0 and 3 lie outside 1..2.
  const std::tuple<int, int, PlotScale> calls[] = {{1, 6, PlotScale::FreqSpan},      {1, 7, PlotScale::FreqSpan},
                                                   {1, 0, PlotScale::TimeScale},     {1, 8, PlotScale::WaveAmpScale},
                                                   {1, -1, PlotScale::SpecAmpScale}, {0, 2, PlotScale::TimeScale},
                                                   {3, 2, PlotScale::TimeScale}};
  for (const auto& [panel, position, scale] : calls) SetPlotScale(s, panel, position, scale);
  EXPECT_EQ(s.FreqSpan, freqSpan);
  EXPECT_EQ(s.TimeScale, timeScale);
  EXPECT_EQ(s.WaveAmpScale, waveAmpScale);
  EXPECT_EQ(s.SpecAmpScale, specAmpScale);
}

TEST(LevelUnitCaptionsTest, DbOrEmpty) {
  // The level caption is "dB" when asked for and empty otherwise.
  EXPECT_EQ(SetLevelUnitCaptions(true), "dB");
  EXPECT_EQ(SetLevelUnitCaptions(false), "");
}

}  // namespace
}  // namespace brevanto
