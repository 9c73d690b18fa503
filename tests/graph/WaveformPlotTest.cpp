/*
 * Waveform panel drawing is checked by reading pixels back from a canvas the size of the main
 * image: frame and background colours, where a flat trace ends for each time scale, the one row a
 * constant sample lands on in joint and split views, where the recording mark shows, and how far
 * the legend text reaches. Every draw reads the fixture's signal, display and device state through
 * `graph_`. Within a test the canvas is reused from case to case, so each case passes only if the
 * draw overwrites what the previous case drew; for example, the trace end moves left from column
 * 455 to 444.
 */
#include <tuple>

#include "PanelPlotFixture.h"
#include "graph/PlotFrame.h"

namespace brevanto::test {
namespace {

class WaveformPlotTest : public PanelPlotFixture {
 protected:
  Canvas canvas_{MainImageWidth, MainImageHeight};
};

// Checks the frame corner, the border's first grey step, and the plot background at two interior
// points.
TEST_F(WaveformPlotTest, FrameCornerIsLightGreyAndPlotAreaIsBackground) {
  DrawWaveform(canvas_, S(), graph_, 1);
  EXPECT_EQ(canvas_.Pixel(0, 0), 0xFAFAFAu);
  EXPECT_EQ(canvas_.Pixel(24, 100), 0x9A9A9Au);  // first border step, grey 154
  EXPECT_EQ(canvas_.Pixel(30, 20), 0x00003Cu);
  EXPECT_EQ(canvas_.Pixel(450, 270), 0x00003Cu);
}

// Flat traces show where the last sample of each time scale lands: the
// polyline ends there, and its end point is left open.
TEST_F(WaveformPlotTest, TimeScaleSetsSampleCountAndLastColumn) {
  // Smaller time scales end the trace further left: 10 ends at column 455 and 0.1 at 444. The
  // trace's open end point puts its last inked pixel one column before each listed value.
  const std::tuple<float, int> cases[] = {{10, 455}, {1, 454}, {0.5f, 452}, {0.2f, 449}, {0.1f, 444}};
  for (const auto& [timeScale, lastColumn] : cases) {
    Display().TimeScale[1] = timeScale;
    DrawWaveform(canvas_, S(), graph_, 1);
    EXPECT_EQ(LastColumnOf(canvas_, graph_.PlotMiddle, Trace(1).Right), lastColumn - 1) << timeScale;
  }
}

TEST_F(WaveformPlotTest, SamplesAreHeldInsideTheirChannelsRows) {
  struct Case {
    bool split;
    int ampScale;
    bool left;
    int16_t sample;
    int row;
  };
  // Full-scale samples in the joint view land on rows 16 and 274; at scale 1, ±400 is held to rows
  // 16 and 275. In the split view at scale 50, both channels' extremes stop at the middle rows
  // 145/146, so neither channel crosses into the other's half.
  const Case cases[] = {
      {false, 100, true, 32767, 16},  {false, 100, true, -32768, 274}, {false, 1, true, 400, 16},
      {false, 1, false, -400, 275},   {true, 50, false, 32767, 145},   {true, 50, true, -32768, 145},
      {true, 100, false, 32767, 146}, {true, 100, false, -32768, 274}, {true, 100, true, 32767, 16},
      {true, 100, true, -32768, 144},
  };
  for (const Case& c : cases) {
    Display().SplitChannels[1] = c.split;
    Display().WaveAmpScale[1] = c.ampScale;
    // Only the channel under test carries the sample and the other stays at 0, so the checked
    // colour has exactly one row at column 100.
    S().AnalysisL[1].fill(c.left ? c.sample : 0);
    S().AnalysisR[1].fill(c.left ? 0 : c.sample);
    DrawWaveform(canvas_, S(), graph_, 1);
    const Rgb color = c.left ? Trace(1).Left : Trace(1).Right;
    EXPECT_EQ(RowsOf(canvas_, 100, color), std::vector<int>{c.row})
        << "split " << c.split << " scale " << c.ampScale << " sample " << c.sample;
  }
}

TEST_F(WaveformPlotTest, RecordingMarkBlinksOnTheRecordedPanelOnly) {
  constexpr Rgb Mark = 0xFF6464;
  struct Case {
    int panel;
    bool generator, dev1, dev2, blink;
    bool shown;
  };
  // A mark shows on panel 1 when the generator or device 1 is recorded, on panel 2 only for device
  // 2, and never while the blink phase is off.
  const Case cases[] = {{1, true, false, false, true, true},  {1, false, true, false, true, true},
                        {1, false, false, true, true, false}, {2, false, false, true, true, true},
                        {2, true, false, false, true, false}, {1, true, false, false, false, false}};
  // Recording stays on for all cases; only the sources and the blink phase change between them.
  S().Recording = true;
  for (const Case& c : cases) {
    S().RecSourceGenerator = c.generator;
    S().RecSourceDev1 = c.dev1;
    S().RecSourceDev2 = c.dev2;
    Display().BlinkPhase = c.blink;
    DrawWaveform(canvas_, S(), graph_, c.panel);
    // Finding the bounding box of the mark colour over the whole canvas also catches a mark drawn
    // in the wrong place.
    const Box all = InkBox(canvas_, 0, 0, canvas_.Width(), canvas_.Height(), Mark);
    ASSERT_EQ(!all.Empty(), c.shown) << "panel " << c.panel;
    if (!c.shown) continue;
    EXPECT_GE(all.Left, 205);
    EXPECT_LE(all.Left, 207);
    EXPECT_GE(all.Top, 21);
    EXPECT_LE(all.Bottom, 21 + 19);
    EXPECT_GT(all.Right - all.Left, 60);  // 12 point text
  }
}

TEST_F(WaveformPlotTest, GeneratorTitleWithFrequenciesAndDeviceTitleWithout) {
  // The frequencies are the last text of the legend row: their ink reaches
  // further right than a legend without them.
  S().FreqL = 10;
  S().FreqR = 20;
  S().GeneratorOn = true;
  SetGeneratorMode(S(), GeneratorMode::Sine);
  DrawWaveform(canvas_, S(), graph_, 1);
  const Box withFrequencies = InkBox(canvas_, 100, 0, canvas_.Width(), 14, Black);
  // The expected right edge adds up the legend row: plot left edge, 90, the title width, 30, the
  // "Left" width, 75, then the frequency text width.
  const int expectedEnd = graph_.PlotLeft + 90 + canvas_.TextWidth("Generator : WaveForm") + 30 +
                          canvas_.TextWidth("Left") + 75 + canvas_.TextWidth("(10, 20 Hz)");
  EXPECT_NEAR(withFrequencies.Right, expectedEnd, 2);

  // Without a generator mode, the legend row must end at least 60 pixels short of the edge reached
  // with frequencies.
  SetGeneratorMode(S(), GeneratorMode::None);
  DrawWaveform(canvas_, S(), graph_, 1);
  EXPECT_LT(InkBox(canvas_, 100, 0, canvas_.Width(), 14, Black).Right, expectedEnd - 60);
}

}  // namespace
}  // namespace brevanto::test
