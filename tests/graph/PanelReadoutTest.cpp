#include "graph/PanelReadout.h"

#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

// The frame's corners read the axes' ends, on each kind of plot and scale,
// as the curves are drawn there (the frame is 259 rows high, so its middle
// row and its bottom edge sit half a row off the axes' middle and end);
// outside the frame nothing is read.
TEST(PanelReadout, ReadsThePlotAxesUnderThePointer) {
  DisplaySettings display;
  GraphState g;
  ApplyColorScheme(display, g);
  display.TimeScale[1] = 1;  // ms per division
  display.WaveAmpScale[1] = 50;
  display.LogSpectrum[2] = false;
  display.FreqSpan[2] = 10;  // kHz
  display.SpecAmpScale[2] = 20;
  const int l = g.PlotLeft, r = g.PlotRight, t = g.PlotTop, b = g.PlotBottom;
  const int midX = (l + r) / 2;
  const struct {
    int Panel;
    PanelPlot Plot;
    int X, Y;
    const char* Reading;
  } cases[] = {
      {1, PanelPlot::Spectrum, l, t, "10 Hz, 0.0 dB"},  // logarithmic by default
      {1, PanelPlot::Spectrum, r, b, "20.00 kHz, -120.0 dB"},
      {1, PanelPlot::Spectrum, l, (t + b) / 2, "10 Hz, -59.8 dB"},
      {2, PanelPlot::Spectrum, r, t, "10.00 kHz, 20.0 %"},
      {2, PanelPlot::Spectrum, midX, b, "5.00 kHz, 0.0 %"},
      {1, PanelPlot::Waveform, l, g.PlotMiddle, "0.00 ms, 0.0 %"},
      {1, PanelPlot::Waveform, r, t, "10.00 ms, 50.0 %"},
      {2, PanelPlot::Waveform, l, b, "0.00 ms, -100.8 %"},
      {1, PanelPlot::Spectrum, l - 1, t, ""},
      {1, PanelPlot::Waveform, l, b + 1, ""},
      {3, PanelPlot::Waveform, l, t, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PanelReadout(display, g, c.Panel, c.Plot, c.X, c.Y), c.Reading) << c.Panel << " " << c.X << "," << c.Y;
  }
  display.SplitChannels[1] = true;
  EXPECT_EQ(PanelReadout(display, g, 1, PanelPlot::Waveform, l, g.PlotQuarter1), "0.00 ms, L 0.0 %");
  EXPECT_EQ(PanelReadout(display, g, 1, PanelPlot::Waveform, l, b), "0.00 ms, R -50.4 %");
}

TEST(PanelReadout, TheMeasurementPlotsReadTheirLogarithmicAxes) {
  GraphState g;
  SetMeasurePlotFrame(g);
  EXPECT_EQ(MeasurePlotReadout(g.TestPlotLeft, g.TestPlotTop), "10 Hz, 0.0 dB");
  EXPECT_EQ(MeasurePlotReadout(g.TestPlotRight, g.TestPlotBottom), "20.00 kHz, -120.0 dB");
  EXPECT_EQ(MeasurePlotReadout(g.TestPlotRight + 1, g.TestPlotBottom), "");
}

}  // namespace
}  // namespace brevanto::test
