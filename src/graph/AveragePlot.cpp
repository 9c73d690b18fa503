/*
 * Draws the averaged spectrum: a frame, a title naming the generator's mode and the open recording
 * devices, log axes, then up to four averaged magnitude curves as polylines over bins 0 to
 * LastAveragedBin. Curves 0 and 1 follow AverageShowGenerator and curves 2 and 3 follow
 * AverageShowRecDev. Logarithms of the bins' frequencies come from a table built on first use and
 * shared by every redraw.
 */
#include <array>
#include <cmath>
#include <string>

#include "graph/PlotFrame.h"
#include "graph/PlotMath.h"
#include "graph/Plots.h"

namespace brevanto {

namespace {

// The last bin drawn; every curve reads magnitudes up to this index, so a SpectrumRow must hold at
// least 1858 values.
constexpr int LastAveragedBin = 1857;

// ln(i x BinWidthHz) in long double for every averaged bin: the same values the
// curve needs on every redraw, so they are worked out once.
const std::array<long double, LastAveragedBin + 1>& LnBinFrequencies() {
  static const auto table = [] {
    std::array<long double, LastAveragedBin + 1> ln{};
    // Bin 0 is skipped, as ln 0 is undefined; its slot stays 0 and is never read.
    for (int i = 1; i <= LastAveragedBin; ++i) ln[static_cast<size_t>(i)] = std::log(i * BinWidthHz);
    return ln;
  }();
  return table;
}

void DrawAverageCurve(Canvas& canvas, const SpectrumRow& magnitudes, Rgb color, const LogAxes& axes) {
  const auto& lnFrequency = LnBinFrequencies();
  canvas.SetPenColor(color);
  canvas.SetPenWidth(1);
  canvas.SetPenStyle(PenStyle::Solid);
  // The curve starts at the axis's left edge with bin 0's level, since 0 Hz has no place on a log
  // axis.
  canvas.MoveTo(axes.Left, axes.DbY(magnitudes[0]));
  for (size_t i = 1; i <= LastAveragedBin; ++i) {
    canvas.LineTo(axes.LogXOfLn(lnFrequency[i]), axes.DbY(magnitudes[i]));
  }
}

std::string GeneratorHeader(const SignalState& state) {
  std::string mode;
  // Later tests win: when more than one mode reports true, the last one names the header.
  if (state.SineMode()) mode = "Sine";
  if (state.NoiseMode()) mode = "White Noise";
  if (state.PulseMode()) mode = "Short Pulses";
  std::string header = "Generator:" + mode;
  if (state.SineMode()) {
    header += " L-" + WholeHertzText(state.FreqL) + "Hz, R-" + WholeHertzText(state.FreqR) + "Hz";
  }
  return header;
}

// Generator (or recording device 1) and recording device 2, one after the other.
void DrawHeader(Canvas& canvas, const SignalState& state, int left, int y) {
  const int x0 = left + 100;
  std::string header;
  if (state.GeneratorOn) {
    header = GeneratorHeader(state);
    canvas.TextOut(x0 + 25, y, header);
  }
  // Device 1's name is drawn at the same spot as the generator text and replaces header, which
  // then holds the text drawn last for measuring.
  if (state.RecDeviceOpen[1]) {
    header = state.RecDeviceName[1];
    canvas.TextOut(x0 + 25, y, header);
  }
  // Device 2 starts 100 pixels past where the first text starts, plus that text's width; with no
  // first text it starts at left + 200.
  const int x1 = left + 200 + (header.empty() ? 0 : canvas.TextWidth(header));
  if (state.RecDeviceOpen[2]) canvas.TextOut(x1 + 25, y, state.RecDeviceName[2]);
}

}  // namespace

void DrawSpecAverLn(Canvas& canvas, const SignalState& state, const GraphState& graph) {
  const LogAxes axes = LogAxes::For(graph.TestPlotLeft, graph.TestPlotTop, graph.TestPlotRight, graph.TestPlotBottom);
  DrawPlotFrame(canvas, graph, canvas.Width(), canvas.Height(), axes.Left, axes.Top, axes.Right, axes.Bottom);
  canvas.TextOut(axes.Left + 15, axes.Top - 15, "Averaged Spectrum: ");
  DrawHeader(canvas, state, axes.Left, axes.Top - 15);
  DrawLogAxes(canvas, axes);

  const auto& trace = graph.PlotColors.Trace;
  if (state.AverageShowGenerator) {
    // The generator's colours run the other way round from the device's.
    DrawAverageCurve(canvas, state.AvgSpectra[0], trace[0].Right, axes);
    DrawAverageCurve(canvas, state.AvgSpectra[1], trace[0].Left, axes);
  }
  if (state.AverageShowRecDev) {
    DrawAverageCurve(canvas, state.AvgSpectra[2], trace[2].Left, axes);
    DrawAverageCurve(canvas, state.AvgSpectra[3], trace[2].Right, axes);
  }
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.SetPenWidth(1);
}

}  // namespace brevanto
