#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "graph/PanelPlots.h"
#include "graph/PlotFrame.h"
#include "graph/PlotMath.h"

namespace brevanto {

namespace {

constexpr int LastStoredBin = SpectrumCapacity - 1;

// Frame, title, level caption and legend, alike for both forms.
void DrawSpectrumHead(Canvas& canvas, const PanelSnapshot& panel, const GraphState& graph, std::string_view caption) {
  const int l = graph.PlotLeft, t = graph.PlotTop;
  DrawPlotFrame(canvas, graph, canvas.Width(), canvas.Height(), l, t, graph.PlotRight, graph.PlotBottom);
  std::string title = PanelTitle(panel, "Generator : Spectrum", " : Spectrum");
  // A spectrum taken through a window, or at a larger size, says so; the
  // larger size says too while its frames are still coming in, when the
  // plain spectrum stands in for it.
  std::string note;
  if (panel.Window != SpectrumWindow::None) note = SpectrumWindowName(panel.Window);
  if (panel.Size > PlainAnalyserSize) {
    note += (note.empty() ? "" : ", ") + std::to_string(panel.Size) + " points";
    if (panel.Filling()) note += ", filling";
  }
  if (!note.empty()) title += " (" + note + ")";
  canvas.TextOut(l + 80, t - 15, title);
  DrawLevelCaption(canvas, l, t, caption);
  DrawChannelLegend(canvas, graph, panel, title);
}

void DrawLinearScales(Canvas& canvas, const GraphState& graph, int ampScale, int span) {
  const int l = graph.PlotLeft, t = graph.PlotTop, r = graph.PlotRight, b = graph.PlotBottom;
  const int levelDecimals = ampScale >= 10 ? 0 : 1;
  for (int j = 1; j <= 10; ++j) {
    const int y = b - (j * (b - t)) / 10;
    canvas.TextOut(l - 20, y - 5, Str(static_cast<long double>(j) * ampScale / 10, 3, levelDecimals));
  }
  const int frequencyDecimals = span >= 10 ? 0 : 1;
  for (int k = 0; k <= 10; ++k) {
    canvas.TextOut(l - 8 + (k * (r - l)) / 10, b + 2,
                   Str(static_cast<long double>(k) * span / 10, 3, frequencyDecimals));
  }
  // The labels count kHz; the logarithmic axis, labelled in Hz, keeps its own title.
  canvas.TextOut(l + (r - l) / 2 - 25, b + 12, "Frequency [kHz]");

  BeginGridPen(canvas);
  for (int k = 1; k <= 9; ++k) {
    const int y = b - (k * (b - t)) / 10;
    canvas.MoveTo(l, y);
    canvas.LineTo(r, y);
  }
  for (int k = 1; k <= 9; ++k) {
    const int x = l + (k * (r - l)) / 10;
    canvas.MoveTo(x, t);
    canvas.LineTo(x, b);
  }
  EndGridPen(canvas);
}

// Bin i is drawn at i x BinWidthHz, except a tone mark's, so the logarithms of
// those frequencies are worked out once; the columns are the same as from
// LogX.
struct PlainBinLogs {
  SpectrumRow Hertz{};
  std::array<long double, SpectrumCapacity> Ln{};
};

const PlainBinLogs& PlainBins() {
  static const PlainBinLogs table = [] {
    PlainBinLogs bins;
    for (size_t i = 0; i < bins.Hertz.size(); ++i) {
      bins.Hertz[i] = static_cast<float>(static_cast<long double>(i) * BinWidthHz);
      bins.Ln[i] = std::log(static_cast<long double>(bins.Hertz[i]));
    }
    return bins;
  }();
  return table;
}

// What bin i of a channel reads, and at what frequency it is drawn: the
// tone mark's on its bin, the spectrum's and the bin's own elsewhere.
struct ChannelCurve {
  const SpectrumRow& Magnitudes;
  const ToneMark& Tone;

  float Magnitude(int i) const { return i == Tone.Bin ? Tone.Amplitude : Magnitudes[static_cast<size_t>(i)]; }
  float Hertz(int i) const { return i == Tone.Bin ? Tone.Hz : PlainBins().Hertz[static_cast<size_t>(i)]; }
};

void DrawLinearCurve(Canvas& canvas, const ChannelCurve& curve, int binCount, float xs, float ys,
                     const GraphState& graph) {
  const int l = graph.PlotLeft, t = graph.PlotTop, b = graph.PlotBottom;
  // The curve stays below the top edge: a row on or above it is drawn one below.
  auto row = [&](float magnitude) {
    const int y = b - RoundHalfEven(static_cast<double>(ys) * magnitude);
    return y <= t ? t + 1 : y;
  };
  canvas.MoveTo(l, row(curve.Magnitude(0)));
  for (int i = 1; i <= binCount; ++i) {
    canvas.LineTo(l + RoundHalfEven(static_cast<double>(xs) * curve.Hertz(i)), row(curve.Magnitude(i)));
  }
}

// The columns of the plain bins on the axes last drawn on (by this thread):
// the same on every refresh, so worked out once.
const std::array<int, SpectrumCapacity>& PlainColumns(const LogAxes& axes) {
  struct Columns {
    bool Filled = false;
    int Left = 0;
    float Sx = 0;
    std::array<int, SpectrumCapacity> X{};
  };
  thread_local Columns columns;
  if (!columns.Filled || columns.Left != axes.Left || columns.Sx != axes.Sx) {
    const PlainBinLogs& plain = PlainBins();
    for (size_t bin = 1; bin < columns.X.size(); ++bin) columns.X[bin] = axes.LogXOfLn(plain.Ln[bin]);
    columns.Filled = true;
    columns.Left = axes.Left;
    columns.Sx = axes.Sx;
  }
  return columns.X;
}

void DrawLogCurve(Canvas& canvas, const ChannelCurve& curve, int lastBin, const LogAxes& axes) {
  const PlainBinLogs& plain = PlainBins();
  const std::array<int, SpectrumCapacity>& columns = PlainColumns(axes);
  canvas.MoveTo(axes.Left, axes.DbY(curve.Magnitude(0)));
  for (int i = 1; i <= lastBin; ++i) {
    const size_t bin = static_cast<size_t>(i);
    const float hertz = curve.Hertz(i);
    const int x = hertz == plain.Hertz[bin] ? columns[bin] : axes.LogX(hertz);
    canvas.LineTo(x, axes.DbY(curve.Magnitude(i)));
  }
}

// A larger size's bins on the plot's columns: each column stands at the
// loudest of its bins, which is the level a tone or a peak there reaches,
// and the columns are joined in turn (a column without a bin is bridged).
// `column` and `row` place a frequency and a magnitude.
template <typename Column, typename Row>
void DrawColumnPeaks(Canvas& canvas, const std::vector<float>& bins, int lastBin, Column column, Row row) {
  const double binHz = static_cast<double>(SampleRateHz) / static_cast<double>(2 * (bins.size() - 1));
  bool started = false;
  int x = column(0.0);
  float peak = bins[0];
  auto put = [&] {
    if (started) return canvas.LineTo(x, row(peak));
    canvas.MoveTo(x, row(peak));
    started = true;
  };
  for (int i = 1; i <= lastBin; ++i) {
    const float magnitude = bins[static_cast<size_t>(i)];
    const int c = column(i * binHz);
    if (c == x) {
      peak = std::max(peak, magnitude);
      continue;
    }
    put();
    x = c;
    peak = magnitude;
  }
  put();
}

// The highest bin of `bins` (Size / 2 + 1 of them) at or below `hertz`.
int LastFineBin(const std::vector<float>& bins, long double hertz) {
  const long double binHz = static_cast<long double>(SampleRateHz) / (2 * (bins.size() - 1));
  return std::clamp(static_cast<int>(hertz / binHz), 0, static_cast<int>(bins.size()) - 1);
}

}  // namespace

void DrawSpectrumLinear(Canvas& canvas, const PanelSnapshot& panel, const GraphState& graph) {
  const size_t p = PanelIndex(panel.Panel);
  const int l = graph.PlotLeft, t = graph.PlotTop, r = graph.PlotRight, b = graph.PlotBottom;
  const int span = panel.FreqSpan;
  const int ampScale = panel.SpecAmpScale;
  const float xs = static_cast<float>(static_cast<long double>(r - l) / (static_cast<long double>(span) * 1000));
  // Never past the stored bins, whatever the span.
  const int binCount = std::clamp(RoundHalfEven(static_cast<long double>(span) * 1000 / BinWidthHz), 0, LastStoredBin);
  const float ys =
      static_cast<float>(static_cast<long double>(b - t) * 100 / (static_cast<long double>(ampScale) * 32767));

  canvas.BeginBackdrop();
  DrawSpectrumHead(canvas, panel, graph, "%");
  DrawLinearScales(canvas, graph, ampScale, span);
  canvas.EndBackdrop();

  if (panel.HasFineSpectrum()) {
    auto column = [&](double hertz) { return l + RoundHalfEven(static_cast<double>(xs) * hertz); };
    auto row = [&](float magnitude) {
      const int y = b - RoundHalfEven(static_cast<double>(ys) * magnitude);
      return y <= t ? t + 1 : y;
    };
    const int lastBin = LastFineBin(panel.FineL, static_cast<long double>(span) * 1000);
    canvas.SetPenColor(graph.PlotColors.Trace[p].Left);
    DrawColumnPeaks(canvas, panel.FineL, lastBin, column, row);
    canvas.SetPenColor(graph.PlotColors.Trace[p].Right);
    DrawColumnPeaks(canvas, panel.FineR, lastBin, column, row);
    canvas.SetPenColor(Black);
    return;
  }
  canvas.SetPenColor(graph.PlotColors.Trace[p].Left);
  DrawLinearCurve(canvas, {panel.SpecL, panel.Tone[0]}, binCount, xs, ys, graph);
  canvas.SetPenColor(graph.PlotColors.Trace[p].Right);
  DrawLinearCurve(canvas, {panel.SpecR, panel.Tone[1]}, binCount, xs, ys, graph);
  canvas.SetPenColor(Black);
}

void DrawSpectrumLog(Canvas& canvas, const PanelSnapshot& panel, const GraphState& graph) {
  const size_t p = PanelIndex(panel.Panel);
  const LogAxes axes = LogAxes::For(graph.PlotLeft, graph.PlotTop, graph.PlotRight, graph.PlotBottom);
  constexpr int lastBin = SpectrumBinsConst;

  canvas.BeginBackdrop();
  DrawSpectrumHead(canvas, panel, graph, "[dB]");
  DrawLogScales(canvas, axes);
  canvas.EndBackdrop();

  if (panel.HasFineSpectrum()) {
    // Bins below the axis' first frequency join its left edge, as the plain
    // curve's first bins do.
    auto column = [&](double hertz) {
      return hertz <= 0 ? axes.Left : std::max(axes.Left, axes.LogX(static_cast<float>(hertz)));
    };
    auto row = [&](float magnitude) { return axes.DbY(magnitude); };
    const int fineLast = LastFineBin(panel.FineL, lastBin * BinWidthHz);
    canvas.SetPenColor(graph.PlotColors.Trace[p].Left);
    DrawColumnPeaks(canvas, panel.FineL, fineLast, column, row);
    canvas.SetPenColor(graph.PlotColors.Trace[p].Right);
    DrawColumnPeaks(canvas, panel.FineR, fineLast, column, row);
  } else {
    canvas.SetPenColor(graph.PlotColors.Trace[p].Left);
    DrawLogCurve(canvas, {panel.SpecL, panel.Tone[0]}, lastBin, axes);
    canvas.SetPenColor(graph.PlotColors.Trace[p].Right);
    DrawLogCurve(canvas, {panel.SpecR, panel.Tone[1]}, lastBin, axes);
  }
  canvas.SetPenColor(Black);
  canvas.SetPenWidth(1);
}

void DrawSpectrum(Canvas& canvas, const PanelSnapshot& panel, const GraphState& graph) {
  if (panel.LogSpectrum) {
    DrawSpectrumLog(canvas, panel, graph);
  } else {
    DrawSpectrumLinear(canvas, panel, graph);
  }
}

}  // namespace brevanto
