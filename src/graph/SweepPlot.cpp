/*
 * Draws the sine sweep test plot on the test window's plot area: frame, a title naming the
 * playback device and recording device 2, the logarithmic axes, and then each channel's sweep
 * points so far joined into one line, left then right. The point count is clamped to the arrays'
 * capacity, and drawing writes back into the state's frequency arrays, which is why the state is
 * taken non-const.
 */
#include <algorithm>
#include <string>

#include "graph/PlotFrame.h"
#include "graph/PlotMath.h"
#include "graph/Plots.h"

namespace brevanto {

namespace {

constexpr float SweepStartHz = 10;

void DrawSweepCurve(Canvas& canvas, const std::array<float, SweepCapacity>& levels,
                    std::array<float, SweepCapacity>& frequencies, int points, const LogAxes& axes) {
  // Point 0 is always placed on the left edge, whatever its stored frequency; only points 1 onward
  // are placed by frequency.
  canvas.MoveTo(axes.Left, axes.DbY(levels[0]));
  for (int k = 1; k < points; ++k) {
    const size_t point = static_cast<size_t>(k);
    // A zero frequency has no logarithm, so it is replaced in the array itself before LogX reads
    // it.
    if (frequencies[point] == 0) frequencies[point] = SweepStartHz;
    canvas.LineTo(axes.LogX(frequencies[point]), axes.DbY(levels[point]));
  }
}

}  // namespace

void DrawSineSweepLn(Canvas& canvas, SignalState& state, const GraphState& graph) {
  const LogAxes axes = LogAxes::For(graph.TestPlotLeft, graph.TestPlotTop, graph.TestPlotRight, graph.TestPlotBottom);
  DrawPlotFrame(canvas, graph, canvas.Width(), canvas.Height(), axes.Left, axes.Top, axes.Right, axes.Bottom);
  canvas.TextOut(axes.Left + 80, axes.Top - 15,
                 "Sine Sweep : " + state.PlaybackDeviceName + " - " + state.RecDeviceName[2]);
  DrawLogAxes(canvas, axes);

  // A negative count draws nothing past the first MoveTo; a count past capacity stops at the last
  // stored point.
  const int points = std::clamp(state.SweepPoints, 0, SweepCapacity);
  canvas.SetPenWidth(1);
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.SetPenColor(graph.PlotColors.Trace[2].Left);
  DrawSweepCurve(canvas, state.SweepLevelL, state.SweepFreqL, points, axes);
  canvas.SetPenColor(graph.PlotColors.Trace[2].Right);
  DrawSweepCurve(canvas, state.SweepLevelR, state.SweepFreqR, points, axes);
}

}  // namespace brevanto
