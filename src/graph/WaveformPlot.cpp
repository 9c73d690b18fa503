/*
 * Draws a panel's waveform. The backdrop (frame, amplitude labels, legend, time labels and grid)
 * goes between BeginBackdrop and EndBackdrop, then each channel's samples become a polyline, left
 * then right, and finally a "Recording" note may appear. In split mode the left channel is centred
 * on PlotQuarter1 in the upper half and the right on PlotQuarter3 in the lower half; otherwise
 * both share PlotMiddle. TraceRows keeps each trace inside its own band.
 */
#include <algorithm>
#include <string>

#include "graph/PanelPlots.h"
#include "graph/PlotFrame.h"
#include "graph/PlotMath.h"

namespace brevanto {

namespace {

constexpr Rgb RecordingMarkColor = 0xFF6464;

// The note shows only while the blink phase is on and recording runs: panel 1 when recording from
// the generator or device 1, panel 2 when recording from device 2; any other panel number never
// shows it.
bool RecordsPanelSource(const PanelSnapshot& panel) {
  if (!panel.BlinkPhase || !panel.Recording) return false;
  if (panel.Panel == 1) return panel.RecSourceGenerator || panel.RecSourceDev1;
  return panel.Panel == 2 && panel.RecSourceDev2;
}

// Row limits of one channel's trace. Where both limits bind, the one applied
// last wins: the left channel's lower limit, the right channel's upper one.
struct TraceRows {
  int Base;
  int Upper;
  int Lower;
  bool LowerLast;

  // Example: Base 150, sample 1000 and a 0.05 give 150 - 50 = 100, which is then clamped into
  // Upper..Lower.
  int Row(int16_t sample, float a) const {
    int y = Base - RoundHalfEven(static_cast<double>(sample) * a);
    if (LowerLast) {
      if (y < Upper) y = Upper;
      if (y > Lower) y = Lower;
    } else {
      if (y > Lower) y = Lower;
      if (y < Upper) y = Upper;
    }
    return y;
  }
};

void DrawTrace(Canvas& canvas, const Block& samples, int sampleCount, float px, float a, int left,
               const TraceRows& rows) {
  canvas.MoveTo(left, rows.Row(samples[0], a));
  for (int i = 0; i < sampleCount; ++i) {
    canvas.LineTo(left + RoundHalfEven(static_cast<double>(i) * px), rows.Row(samples[static_cast<size_t>(i)], a));
  }
}

// In split mode the middle row carries the negative label of the upper band and the positive label
// of the lower band, and each quarter row marks a band's zero.
void DrawAmplitudeLabels(Canvas& canvas, const GraphState& graph, bool split, const std::string& positive,
                         const std::string& negative) {
  const int l = graph.PlotLeft;
  if (split) {
    canvas.TextOut(l - 25, graph.PlotMiddle, negative);
    canvas.TextOut(l - 22, graph.PlotMiddle - 10, positive);
    canvas.TextOut(l - 25, graph.PlotQuarter1 - 5, "  0");
    canvas.TextOut(l - 25, graph.PlotQuarter3 - 5, "  0");
  } else {
    canvas.TextOut(l - 25, graph.PlotMiddle - 5, "  0");
  }
}

void DrawTimeAxis(Canvas& canvas, const GraphState& graph, float timeScale) {
  const int l = graph.PlotLeft, t = graph.PlotTop, r = graph.PlotRight, b = graph.PlotBottom;
  // Below 1 ms per division the labels get one decimal, so 0.5 reads "0.5" rather than a rounded
  // whole number.
  const int decimals = timeScale >= 1 ? 0 : 1;
  for (int i = 1; i <= 10; ++i) {
    canvas.TextOut(l - 10 + (i * (r - l)) / 10, b + 1, Str(static_cast<long double>(i) * timeScale, 3, decimals));
  }
  canvas.TextOut(l + (r - l) / 2 - 12, b + 12, "Time [ms]");

  BeginGridPen(canvas);
  for (int i = 1; i <= 9; ++i) {
    const int x = l + (i * (r - l)) / 10;
    canvas.MoveTo(x, t);
    canvas.LineTo(x, b);
  }
  for (int i = 1; i <= 9; ++i) {
    const int y = t + (i * (b - t)) / 10;
    canvas.MoveTo(l, y);
    canvas.LineTo(r, y);
  }
  EndGridPen(canvas);
}

}  // namespace

void DrawWaveform(Canvas& canvas, const PanelSnapshot& panel, const GraphState& graph) {
  const size_t p = PanelIndex(panel.Panel);
  const int l = graph.PlotLeft, t = graph.PlotTop, r = graph.PlotRight, b = graph.PlotBottom;
  const bool split = panel.SplitChannels;
  const float timeScale = panel.TimeScale;

  canvas.BeginBackdrop();
  DrawPlotFrame(canvas, graph, canvas.Width(), canvas.Height(), l, t, r, b);
  const std::string positive = AmplitudeLabel(panel.WaveAmpScale);
  const std::string negative = "-" + positive;
  canvas.TextOut(l - 22, t - 5, positive);
  canvas.TextOut(l - 25, b - 5, negative);
  DrawChannelLegend(canvas, graph, panel, PanelTitle(panel, "Generator : WaveForm", " : WaveForm "));
  DrawAmplitudeLabels(canvas, graph, split, positive, negative);

  const long double samplesPerDivision = static_cast<long double>(SampleRateHz) * timeScale;
  // Never more samples than a block holds, whatever the time scale.
  const int sampleCount = std::clamp(RoundHalfEven(samplesPerDivision / 100), 0, BlockFramesConst);
  // Pixels per sample, so the last sample of the ten divisions lands near the right edge.
  const float px = static_cast<float>((r - l) * 100 / samplesPerDivision);
  DrawTimeAxis(canvas, graph, timeScale);
  canvas.EndBackdrop();

  // Full scale for WaveAmpScale percent spans the whole height, or one band when split. Example:
  // scale 100, not split, b - t - 1 = 240 gives a = 240 / 65536, so a sample of 32767 rises about
  // 120 rows above the middle.
  const float a = static_cast<float>(static_cast<long double>(b - t - 1) * 100 /
                                     (static_cast<long double>(panel.WaveAmpScale) * (split ? 131072 : 65536)));
  canvas.SetPenWidth(1);
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.SetPenColor(graph.PlotColors.Trace[p].Left);
  // The left channel's upper limit is t in both modes; its lower limit is the middle row when
  // split.
  const TraceRows leftRows{split ? graph.PlotQuarter1 : graph.PlotMiddle, t, split ? graph.PlotMiddle : b, true};
  DrawTrace(canvas, panel.WaveL, sampleCount, px, a, l, leftRows);
  canvas.SetPenColor(graph.PlotColors.Trace[p].Right);
  const TraceRows rightRows{split ? graph.PlotQuarter3 : graph.PlotMiddle, split ? graph.PlotMiddle : t, b, false};
  DrawTrace(canvas, panel.WaveR, sampleCount, px, a, l, rightRows);

  if (RecordsPanelSource(panel)) {
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.SetFontColor(RecordingMarkColor);
    canvas.SetFontSize(12);
    canvas.TextOut(l + 180, t + 5, "Recording");
    // The font size goes back to 8 once the larger note is written.
    canvas.SetFontSize(8);
  }
  canvas.SetPenColor(Black);
  canvas.SetPenWidth(1);
}

}  // namespace brevanto
