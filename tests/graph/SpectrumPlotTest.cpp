#include <array>
#include <cmath>
#include "PanelPlotFixture.h"

#include "engine/Blocks.h"
#include "engine/Measurements.h"
#include "engine/Spectrum.h"
#include "graph/PlotFrame.h"

namespace brevanto::test {
namespace {

class SpectrumPlotTest : public PanelPlotFixture {
 protected:
  // A full-scale 1000 Hz tone on the left channel, its bin moved onto the
  // generator frequency as in sine mode; the right channel's tone lies
  // beyond every bin.
  void FullScaleTone() {
    SetGeneratorMode(S(), GeneratorMode::Sine);
    S().FreqL = 1000;
    S().FreqR = 50000;
    S().SpecL[1][93] = S().ToneAmpL[1] = 32767;
  }

  Canvas canvas_{MainImageWidth, MainImageHeight};
};

// 0.0215 pixels per hertz put 1000 Hz at 21.5 columns, which rounds to the
// even 22: the tone stands at column 47, where the bin before it (column 46)
// rises towards it.
TEST_F(SpectrumPlotTest, LinearToneAt1kHzPeaksOneRowBelowTheTop) {
  FullScaleTone();
  DrawSpectrumLinear(canvas_, S(), graph_, 1);
  EXPECT_EQ(canvas_.Pixel(47, 17), Trace(1).Left);
  EXPECT_EQ(canvas_.Pixel(46, 200), Trace(1).Left);
  EXPECT_TRUE(InkBox(canvas_, 25, 16, 456, 17, Trace(1).Left).Empty());
}

TEST_F(SpectrumPlotTest, LinearCurveAboveTheTopRunsFlatAlongRow17) {
  for (size_t i = 200; i <= 300; ++i) S().SpecL[1][i] = 60000;
  DrawSpectrumLinear(canvas_, S(), graph_, 1);
  const int first = 25 + RoundHalfEven(0.0215L * BinFrequency(200));
  const int last = 25 + RoundHalfEven(0.0215L * BinFrequency(300));
  for (int x = first; x < last; ++x) EXPECT_EQ(canvas_.Pixel(x, 17), Trace(1).Left) << x;
  EXPECT_TRUE(InkBox(canvas_, 25, 16, 456, 17, Trace(1).Left).Empty());
}

// The 1 kHz span draws 93 bins; the last one lies just past the span, one
// column right of the plot area.
TEST_F(SpectrumPlotTest, LinearSpanSetsBinCountAndLastColumn) {
  const std::pair<int, int> cases[] = {{20, 455}, {10, 455}, {5, 455}, {2, 456}, {1, 456}};
  for (const auto& [span, lastColumn] : cases) {
    Display().FreqSpan[1] = span;
    S().SpecR[1].fill(0);
    S().SpecR[1][0] = 100;  // the curve starts high, then runs along the bottom
    DrawSpectrumLinear(canvas_, S(), graph_, 1);
    EXPECT_EQ(LastColumnOf(canvas_, graph_.PlotBottom, Trace(1).Right), lastColumn - 1) << span;
  }
}

TEST_F(SpectrumPlotTest, LogToneBinSitsAtItsGeneratorFrequencyOnTheTopRow) {
  FullScaleTone();
  S().SpecR[1].fill(1);
  DrawSpectrumLog(canvas_, S(), graph_, 1);
  EXPECT_EQ(canvas_.Pixel(286, 16), Trace(1).Left);
  EXPECT_EQ(canvas_.Pixel(200, 211), Trace(1).Right);  // magnitude 1
  // Zeros sit on the bottom row; nothing else of the left curve shows here.
  EXPECT_EQ(canvas_.Pixel(200, 275), Trace(1).Left);
  EXPECT_TRUE(InkBox(canvas_, 150, 16, 250, 275, Trace(1).Left).Empty());
}

TEST_F(SpectrumPlotTest, LogGridColumnsAtDecadeSteps) {
  DrawSpectrumLog(canvas_, S(), graph_, 1);
  std::vector<int> columns;
  for (int x = 26; x < 455; ++x) {
    if (canvas_.Pixel(x, 100) == GridDotColor || canvas_.Pixel(x, 101) == GridDotColor) columns.push_back(x);
  }
  const std::vector<int> expected{64,  87,  103, 116, 126, 135, 143, 149, 155, 194, 217, 234, 246, 257,
                                  265, 273, 280, 286, 325, 348, 364, 377, 387, 396, 403, 410, 416};
  EXPECT_EQ(columns, expected);
}

TEST_F(SpectrumPlotTest, MinusHundredDbLabelStartsAtColumn2Row226) {
  DrawSpectrumLog(canvas_, S(), graph_, 1);
  const Box label = InkBox(canvas_, 0, 222, 25, 245, Black);
  ASSERT_FALSE(label.Empty());
  EXPECT_GE(label.Left, 2);
  EXPECT_LE(label.Left, 4);
  EXPECT_GE(label.Top, 226);
  EXPECT_LE(label.Bottom, 226 + 13);
  EXPECT_NEAR(label.Right, 2 + canvas_.TextWidth("-100"), 3);
}

TEST_F(SpectrumPlotTest, DeviceTitleWithoutOpenDeviceAndLnChoosesTheForm) {
  Display().LogSpectrum[2] = false;
  DrawSpectrum(canvas_, S(), graph_, 2);
  EXPECT_FALSE(InkBox(canvas_, 0, 0, 25, 6, Black).Empty());  // "%" caption at (5, -1)
  Display().LogSpectrum[2] = true;
  DrawSpectrum(canvas_, S(), graph_, 2);
  EXPECT_FALSE(InkBox(canvas_, 0, 0, 25, 6, Black).Empty());  // "[dB]"
  // " : Spectrum" from the empty device name, left of the legend that
  // starts 10 pixels after its end.
  const int width = canvas_.TextWidth(" : Spectrum");
  const Box title = InkBox(canvas_, 100, 0, 115 + width, 14, Black);
  EXPECT_NEAR(title.Right, 105 + width, 3);
  EXPECT_THROW(DrawSpectrum(canvas_, S(), graph_, 3), std::invalid_argument);
}

// The linear axis is labelled in kHz and its title says so; the logarithmic
// axis, labelled in Hz, keeps "Frequency [Hz]". The title's ink ends where
// its own text does, a letter's width apart between the two.
TEST_F(SpectrumPlotTest, FrequencyAxisTitleNamesTheUnitOfItsLabels) {
  const int l = graph_.PlotLeft, r = graph_.PlotRight, b = graph_.PlotBottom;
  const int start = l + (r - l) / 2 - 25;
  const struct {
    bool Log;
    const char* Title;
  } cases[] = {{false, "Frequency [kHz]"}, {true, "Frequency [Hz]"}};
  for (const auto& c : cases) {
    Display().LogSpectrum[2] = c.Log;
    DrawSpectrum(canvas_, S(), graph_, 2);
    const Box title = InkBox(canvas_, start - 2, b + 14, canvas_.Width(), canvas_.Height() - 1, Black);
    ASSERT_FALSE(title.Empty()) << c.Title;
    EXPECT_NEAR(title.Right, start + canvas_.TextWidth(c.Title), 2) << c.Title;
  }
}

// A tone between bins at both sizes, its blocks analysed as the tick does:
// through the same window, the larger size's skirt round it stays above a
// level over fewer columns of the log plot. Until the size's frames have
// come in, the plain spectrum stands in and the title says so.
TEST_F(SpectrumPlotTest, LargerAnalyserSizeNarrowsTheSkirtOfAToneBetweenBins) {
  const double hz = 1000.3;  // bin 92.9 at 4096 points, 371.6 at 16384
  int k = 0;
  auto capture = [&](int blocks) {
    for (const int end = k + blocks; k < end; ++k) {
      std::array<int16_t, BlockSamplesConst> block{};
      for (int i = 0; i < BlockFramesConst; ++i) {
        const double t = (k * BlockFramesConst + i) / static_cast<double>(SampleRateHz);
        block[2 * static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * hz * t)));
      }
      CopyToAnalysis(S(), 2, block.data());
      CalcSpectrum(S(), 2);
    }
  };
  const LogAxes axes = LogAxes::For(graph_.PlotLeft, graph_.PlotTop, graph_.PlotRight, graph_.PlotBottom);
  PanelSnapshot snapshot;
  auto skirtColumns = [&](int size, SpectrumWindow window, float above) {
    Display().AnalyserSize = size;
    Display().AnalyserWindow = window;
    TakePanelSnapshot(S(), Display(), Devices(), 2, snapshot);
    AnalyseSnapshot(snapshot);
    brevanto::DrawSpectrumLog(canvas_, snapshot, graph_);
    int columns = 0;
    for (int x = axes.Left + 1; x < axes.Right; ++x) {
      if (!InkBox(canvas_, x, axes.Top + 1, x + 1, axes.DbY(above), Trace(2).Left).Empty()) ++columns;
    }
    return columns;
  };

  capture(3);  // 13230 frames: too few for 16384 points
  const int plain = skirtColumns(4096, SpectrumWindow::None, 50);
  EXPECT_EQ(skirtColumns(16384, SpectrumWindow::None, 50), plain) << "the plain spectrum stands in";
  EXPECT_TRUE(snapshot.Filling());
  const int width = canvas_.TextWidth(" : Spectrum (16384 points, filling)");
  EXPECT_NEAR(InkBox(canvas_, 100, 0, 115 + width, 14, Black).Right, 105 + width, 3);

  capture(2);
  const struct {
    SpectrumWindow Window;
    float Above;   // in sample units, the tone being 16000
    int Narrower;  // at least this many times
  } cases[] = {{SpectrumWindow::None, 50, 1}, {SpectrumWindow::Hann, 0.5f, 2}};
  for (const auto& c : cases) {
    const int at4096 = skirtColumns(4096, c.Window, c.Above);
    const int at16384 = skirtColumns(16384, c.Window, c.Above);
    EXPECT_FALSE(snapshot.Filling());
    EXPECT_GT(at16384, 0) << SpectrumWindowName(c.Window);
    EXPECT_LT(at16384 * c.Narrower, at4096) << SpectrumWindowName(c.Window);
  }
}

TEST_F(SpectrumPlotTest, LightSchemeColours) {
  UseScheme(LightScheme);
  S().SpecL[2].fill(1);
  DrawSpectrumLog(canvas_, S(), graph_, 2);
  EXPECT_EQ(canvas_.Pixel(30, 100), 0xF0F0F0u);
  EXPECT_EQ(canvas_.Pixel(200, 211), 0xB4B400u);
  EXPECT_EQ(canvas_.Pixel(200, 275), 0x009600u);
}

}  // namespace
}  // namespace brevanto::test
