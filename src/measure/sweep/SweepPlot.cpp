/*
 * Draws the sine sweep plot: the frame and title, the log frequency and dB axes, then the left and
 * right channels' levels as two polylines in trace pair 2's colours. DrawSineSweepLn sets the pen
 * before each DrawSweepCurve call, because that call only moves and draws lines.
 */
#include "measure/sweep/SweepPlot.h"

#include <string>

#include "graph/PlotFrame.h"
#include "graph/PlotMath.h"

namespace brevanto {

namespace {

using SweepColumn = std::array<float, SweepCapacity>;

// Joins the points with straight segments, reading only the first `points` entries of each column.
void DrawSweepCurve(Canvas& canvas, const SweepColumn& levels, const SweepColumn& frequencies, int points,
                    const LogAxes& axes) {
  // Point 0 starts at the left edge whatever its frequency; with 0 or 1 points this move is all
  // that happens, so no line is drawn.
  canvas.MoveTo(axes.Left, axes.DbY(levels[0]));
  for (int k = 1; k < points; ++k) {
    const size_t point = static_cast<size_t>(k);
    canvas.LineTo(axes.LogX(frequencies[point]), axes.DbY(levels[point]));
  }
}

}  // namespace

void DrawSineSweepLn(Canvas& canvas, const SweepResults& sweep, const GraphState& graph) {
  const LogAxes axes = LogAxes::For(graph.TestPlotLeft, graph.TestPlotTop, graph.TestPlotRight, graph.TestPlotBottom);
  DrawPlotFrame(canvas, graph, canvas.Width(), canvas.Height(), axes.Left, axes.Top, axes.Right, axes.Bottom);
  // "Sine Sweep : " with a blank before the colon, unlike the averaged plot's
  // title: the plot's own text.
  canvas.TextOut(axes.Left + 80, axes.Top - 15,
                 "Sine Sweep : " + sweep.PlaybackDeviceName + " - " + sweep.RecordingDeviceName);
  DrawLogAxes(canvas, axes);

  canvas.SetPenWidth(1);
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.SetPenColor(graph.PlotColors.Trace[2].Left);
  DrawSweepCurve(canvas, sweep.LevelL, sweep.FreqL, sweep.Points, axes);
  canvas.SetPenColor(graph.PlotColors.Trace[2].Right);
  DrawSweepCurve(canvas, sweep.LevelR, sweep.FreqR, sweep.Points, axes);
}

}  // namespace brevanto
