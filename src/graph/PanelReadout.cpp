/*
 * Turns a pointer position on a plot image into axis text by inverting the mapping the plots draw
 * with. PanelReadout checks the panel number and the main frame, then picks the waveform or the
 * spectrum reading. The spectrum reading hands off to LogAxesReadout when the panel's "Ln" box is
 * set. MeasurePlotReadout builds the measurement frame and uses the same logarithmic mapping. All
 * numbers go through Format, which keeps a reading that rounds to nothing from printing as
 * negative.
 */
#include "graph/PanelReadout.h"

#include <cmath>
#include <cstdio>

#include "engine/SignalFormat.h"

namespace brevanto {

namespace {

std::string Format(const char* format, double a, double b) {
  // No "-0.0" for a reading that rounds to nothing.
  if (std::fabs(a) < 0.05) a = 0;
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string HertzText(double hz) {
  // 1500 Hz gives "1.50 kHz". A value of 999.6 stays below the switch and prints as "1000 Hz".
  if (hz >= 1000) return Format("%.2f kHz", hz / 1000, 0);
  return Format("%.0f Hz", hz, 0);
}

std::string WaveformReadout(const DisplaySettings& display, const GraphState& g, int panel, int x, int y) {
  const size_t p = static_cast<size_t>(panel);
  // Ten divisions of the time scale (ms) across the frame.
  const double ms = static_cast<double>(x - g.PlotLeft) / (g.PlotRight - g.PlotLeft) * 10 * display.TimeScale[p];
  // Rows per sample unit as the traces are drawn, about each channel's base row.
  const bool split = display.SplitChannels[p];
  // With the main frame, 258 rows at scale 100 unsplit give 258 / 65536 rows per unit, so a full
  // 32768 spans 129 rows, half the frame. Splitting halves that span again.
  const double rowsPerUnit =
      (g.PlotBottom - g.PlotTop - 1) * 100.0 / (display.WaveAmpScale[p] * (split ? 131072 : 65536));
  std::string channel;
  int base = g.PlotMiddle;
  if (split) {
    // Rows above the middle read the left channel about Quarter1, and the rest read the right
    // channel about Quarter3.
    const bool left = y < g.PlotMiddle;
    channel = left ? "L " : "R ";
    base = left ? g.PlotQuarter1 : g.PlotQuarter3;
  }
  // At scale 100 a point 129 rows above the base reads 100 %, and at scale 50 it reads 50 %.
  const double percent = (base - y) / rowsPerUnit / 32768 * 100;
  return Format("%.2f ms, ", ms, 0) + channel + Format("%.1f %%", percent, 0);
}

std::string SpectrumReadout(const DisplaySettings& display, const GraphState& g, int panel, int x, int y) {
  const size_t p = static_cast<size_t>(panel);
  const double across = static_cast<double>(x - g.PlotLeft) / (g.PlotRight - g.PlotLeft);
  const double up = static_cast<double>(g.PlotBottom - y) / (g.PlotBottom - g.PlotTop);
  // The logarithmic form ignores the panel's span and amplitude scale.
  if (display.LogSpectrum[p])
    return LogAxesReadout(LogAxes::For(g.PlotLeft, g.PlotTop, g.PlotRight, g.PlotBottom), x, y);
  // Halfway across with a 20 kHz span gives 10000 Hz, "10.00 kHz". The level is the fraction up
  // times SpecAmpScale percent.
  const double hz = across * display.FreqSpan[p] * 1000;
  return HertzText(hz) + Format(", %.1f %%", up * display.SpecAmpScale[p], 0);
}

bool Outside(int left, int top, int right, int bottom, int x, int y) {
  // The edges count as inside. A frame with no width or height counts as outside, which keeps the
  // readings from dividing by zero.
  return x < left || x > right || y < top || y > bottom || right <= left || bottom <= top;
}

}  // namespace

std::string LogAxesReadout(const LogAxes& a, int x, int y) {
  if (Outside(a.Left, a.Top, a.Right, a.Bottom, x, y)) return {};
  // 10 Hz to 20 kHz across, the floor to full scale up, both logarithmic.
  const double across = static_cast<double>(x - a.Left) / (a.Right - a.Left);
  const double up = static_cast<double>(a.Bottom - y) / (a.Bottom - a.Top);
  const double floorDb = 20 * std::log10(static_cast<double>(LevelFloorExact) / 32767);
  // At 0 the frequency is 10 Hz and at 1 it is 20 kHz, while halfway gives about 447 Hz. The level
  // runs from floorDb at the bottom to 0 dB at the top.
  return HertzText(10 * std::pow(2000.0, across)) + Format(", %.1f dB", floorDb * (1 - up), 0);
}

std::string MeasurePlotReadout(int x, int y) {
  GraphState g;
  SetMeasurePlotFrame(g);
  return LogAxesReadout(LogAxes::For(g.TestPlotLeft, g.TestPlotTop, g.TestPlotRight, g.TestPlotBottom), x, y);
}

std::string PanelReadout(const DisplaySettings& display, const GraphState& graph, int panel, PanelPlot plot, int x,
                         int y) {
  if (panel < 1 || panel > 2 || Outside(graph.PlotLeft, graph.PlotTop, graph.PlotRight, graph.PlotBottom, x, y)) {
    return {};
  }
  return plot == PanelPlot::Waveform ? WaveformReadout(display, graph, panel, x, y)
                                     : SpectrumReadout(display, graph, panel, x, y);
}

}  // namespace brevanto
