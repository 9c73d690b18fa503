#include "report/ReportPlots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graph/PlotFrame.h"

namespace brevanto::report {

namespace {

constexpr int Left = 52, Top = 24, Right = PlotWidth - 14, Bottom = PlotHeight - 34;
constexpr double LowHz = 20, HighHz = 20000;
constexpr double FrequencyTicks[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

struct DbRange {
  double Low, High, Step;
};

// The curves' extent widened to whole grid steps, with at least 6 dB shown.
DbRange RangeOf(const std::vector<const Curve*>& curves) {
  double low = 1e300, high = -1e300;
  for (const Curve* c : curves) {
    for (const CurvePoint& p : c->Points) {
      if (!std::isfinite(p.Value) || p.Value < -200) continue;
      low = std::min(low, p.Value);
      high = std::max(high, p.Value);
    }
  }
  if (low > high) low = -1, high = 1;
  if (high - low < 6) {
    const double middle = (low + high) / 2;
    low = middle - 3, high = middle + 3;
  }
  const double span = high - low;
  const double step = span <= 12 ? 1 : span <= 30 ? 3 : span <= 60 ? 10 : 20;
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

int XOf(double hz) {
  return Left + static_cast<int>(std::lround((Right - Left) * std::log(hz / LowHz) / std::log(HighHz / LowHz)));
}

int YOf(const DbRange& r, double db) {
  const double clamped = std::clamp(db, r.Low, r.High);
  return Bottom - static_cast<int>(std::lround((Bottom - Top) * (clamped - r.Low) / (r.High - r.Low)));
}

std::string HertzText(double hz) {
  char text[16];
  if (hz >= 1000) {
    std::snprintf(text, sizeof text, "%gk", hz / 1000);
  } else {
    std::snprintf(text, sizeof text, "%g", hz);
  }
  return text;
}

void DrawGrid(Canvas& canvas, const DbRange& r, const std::string& unit) {
  canvas.SetFontSize(7);
  BeginGridPen(canvas);
  for (double hz : FrequencyTicks) {
    canvas.MoveTo(XOf(hz), Top);
    canvas.LineTo(XOf(hz), Bottom);
  }
  for (double db = r.Low; db <= r.High + 1e-9; db += r.Step) {
    canvas.MoveTo(Left, YOf(r, db));
    canvas.LineTo(Right, YOf(r, db));
  }
  EndGridPen(canvas);
  for (double hz : FrequencyTicks) {
    const std::string text = HertzText(hz);
    canvas.TextOut(XOf(hz) - canvas.TextWidth(text) / 2, Bottom + 4, text);
  }
  canvas.TextOut((Left + Right) / 2 - 30, Bottom + 17, "Frequency [Hz]");
  for (double db = r.Low; db <= r.High + 1e-9; db += r.Step) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", db);
    canvas.TextOut(Left - 6 - canvas.TextWidth(text), YOf(r, db) - 6, text);
  }
  canvas.TextOut(4, 4, "[" + unit + "]");
}

void DrawCurve(Canvas& canvas, const Curve& c, const DbRange& r) {
  bool started = false;
  for (const CurvePoint& p : c.Points) {
    if (p.Hz < LowHz || p.Hz > HighHz || !std::isfinite(p.Value)) continue;
    const int x = XOf(p.Hz), y = YOf(r, p.Value);
    if (started) {
      canvas.LineTo(x, y);
    } else {
      canvas.MoveTo(x, y);
      started = true;
    }
  }
}

}  // namespace

const std::vector<PlotSpec>& ReportPlots() {
  static const std::vector<PlotSpec> plots = {
      {"response", "Frequency response, against 1 kHz"},
      {"thd", "THD versus frequency"},
      {"noise_spectrum", "Noise spectrum"},
      {"tone_spectrum", "1 kHz distortion spectrum"},
  };
  return plots;
}

void DrawReportPlot(Canvas& canvas, const Report& r, const PlotSpec& plotSpec, const GraphState& graph) {
  DrawPlotFrame(canvas, graph, PlotWidth, PlotHeight, Left, Top, Right, Bottom);
  std::vector<const Curve*> curves;
  for (Channel c : Channels) {
    if (const Curve* curve = r.FindCurve(plotSpec.Curve, c)) curves.push_back(curve);
  }
  const DbRange range = RangeOf(curves);
  DrawGrid(canvas, range, curves.empty() ? "dB" : curves.front()->Unit);
  canvas.SetFontSize(8);
  canvas.TextOut(Left + 40, 5, plotSpec.Title);
  if (curves.empty()) {
    canvas.TextOut((Left + Right) / 2 - 20, (Top + Bottom) / 2, "no data");
    return;
  }
  const TraceColors& colors = graph.PlotColors.Trace[1];
  for (const Curve* c : curves) {
    const Rgb color = c->Of == Channel::Left ? colors.Left : colors.Right;
    canvas.SetPenColor(color);
    canvas.SetPenWidth(1);
    DrawCurve(canvas, *c, range);
    canvas.SetFontColor(color);
    const char* name = c->Of == Channel::Left ? "Left" : "Right";
    canvas.TextOut(Right - 80 + (c->Of == Channel::Left ? 0 : 38), 5, name);
  }
  canvas.SetFontColor(Black);
}

}  // namespace brevanto::report
