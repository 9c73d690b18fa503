/*
 * Draws the averaged spectrum. It draws the frame and log axes from the graph's test plot bounds,
 * then a title and a header naming the generator's signal and the open recording devices. Then it
 * draws up to four curves: the generator's pair is gated by ShowGenerator and the device's pair by
 * ShowRecordingDevice. Each curve joins bins 0 to 1857, with x positions from a table of
 * logarithms that is built on first use and reused on every redraw.
 */
#include "measure/averaging/AveragingPlot.h"

#include <array>
#include <cmath>
#include <string>

#include "graph/PlotFrame.h"
#include "graph/PlotMath.h"

namespace brevanto {

namespace {

// This covers bins 0 to 1857, 1858 in all, the same rows the CSV table writes.
constexpr int LastAveragedBin = 1857;

// ln(i x BinWidthHz) in long double for every averaged bin: the same values the
// curve needs on every redraw, so they are worked out once.
const std::array<long double, LastAveragedBin + 1>& LnBinFrequencies() {
  // A function-local static is built on the first call only, and C++ runs its initialization once
  // even when threads race.
  static const auto table = [] {
    std::array<long double, LastAveragedBin + 1> ln{};
    // Bin 0 is skipped because the log of 0 Hz is undefined. That bin is drawn at the axis's left
    // edge instead.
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
  // The curve starts at the left edge at bin 0's level, and each later bin joins on at its
  // logarithmic x.
  canvas.MoveTo(axes.Left, axes.DbY(magnitudes[0]));
  for (size_t i = 1; i <= LastAveragedBin; ++i) {
    canvas.LineTo(axes.LogXOfLn(lnFrequency[i]), axes.DbY(magnitudes[i]));
  }
}

std::string GeneratorHeader(const AveragedSpectra& averages) {
  std::string mode;
  // Any other mode leaves the name empty, which gives just "Generator:".
  if (averages.Mode == GeneratorMode::Sine) mode = "Sine";
  if (averages.Mode == GeneratorMode::Noise) mode = "White Noise";
  if (averages.Mode == GeneratorMode::Pulses) mode = "Short Pulses";
  std::string header = "Generator:" + mode;
  // Only a sine header names the two frequencies, in whole hertz as WholeHertzText writes them.
  if (averages.Mode == GeneratorMode::Sine) {
    header += " L-" + WholeHertzText(averages.FreqL) + "Hz, R-" + WholeHertzText(averages.FreqR) + "Hz";
  }
  return header;
}

// Generator (or recording device 1) and recording device 2, one after the other.
void DrawHeader(Canvas& canvas, const AveragedSpectra& averages, int left, int y) {
  const int x0 = left + 100;
  std::string header;
  if (averages.GeneratorOn) {
    header = GeneratorHeader(averages);
    canvas.TextOut(x0 + 25, y, header);
  }
  // Device 1's name replaces the generator's text in `header`, so device 2 is placed after
  // whichever was written last.
  if (averages.RecDeviceOpen[1]) {
    header = averages.RecDeviceName[1];
    canvas.TextOut(x0 + 25, y, header);
  }
  // For example, with a 150-pixel header, x1 is left + 350, and device 2's name starts at left +
  // 375.
  const int x1 = left + 200 + (header.empty() ? 0 : canvas.TextWidth(header));
  if (averages.RecDeviceOpen[2]) canvas.TextOut(x1 + 25, y, averages.RecDeviceName[2]);
}

}  // namespace

std::array<AverageCurve, 4> AverageCurves(const GraphState& graph) {
  const auto& trace = graph.PlotColors.Trace;
  // The generator's colours run the other way round from the device's.
  return {{{"Generator Left", trace[0].Right},
           {"Generator Right", trace[0].Left},
           {"Device Left", trace[2].Left},
           {"Device Right", trace[2].Right}}};
}

void DrawSpecAverLn(Canvas& canvas, const AveragedSpectra& averages, const GraphState& graph) {
  const LogAxes axes = LogAxes::For(graph.TestPlotLeft, graph.TestPlotTop, graph.TestPlotRight, graph.TestPlotBottom);
  DrawPlotFrame(canvas, graph, canvas.Width(), canvas.Height(), axes.Left, axes.Top, axes.Right, axes.Bottom);
  canvas.TextOut(axes.Left + 15, axes.Top - 15, "Averaged Spectrum: ");
  DrawHeader(canvas, averages, axes.Left, axes.Top - 15);
  DrawLogAxes(canvas, axes);

  const std::array<AverageCurve, 4> curves = AverageCurves(graph);
  for (size_t row = 0; row < curves.size(); ++row) {
    // Rows 0 and 1 follow ShowGenerator, and rows 2 and 3 follow ShowRecordingDevice.
    if (row < 2 ? averages.ShowGenerator : averages.ShowRecordingDevice) {
      DrawAverageCurve(canvas, averages.Rows[row], curves[row].Color, axes);
    }
  }
  // The pen is left solid and one pixel wide for whatever draws on the canvas next.
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.SetPenWidth(1);
}

}  // namespace brevanto
