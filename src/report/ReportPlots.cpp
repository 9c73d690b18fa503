/*
 * Draws the report's curves into fixed-size plots and turns a pixel back into the value under it.
 * ReportPlots lists the plots, each naming a curve and, for impulse and step, a time axis.
 * DrawReportPlot collects the left and right curves of the report and of an optional overlay. It
 * then chooses the x axis (fixed logarithmic 20 Hz–20 kHz, or a time span taken from the curves)
 * and a y range from the unit and the values. It draws the frame, grid, labels, curves and a
 * right-aligned legend. PlotReadout rebuilds the same axis and range from the same curves, so a
 * pixel maps back to what the drawing put there; the two must choose curves and unit alike.
 */
#include "report/ReportPlots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graph/PlotFrame.h"

namespace brevanto::report {

namespace {

// These are the plot area's pixel edges inside the PlotWidth × PlotHeight canvas. The left margin
// holds the value labels, and the bottom margin holds the tick labels and the axis title.
constexpr int Left = 52, Top = 24, Right = PlotWidth - 14, Bottom = PlotHeight - 34;
constexpr double LowHz = 20, HighHz = 20000;
constexpr double FrequencyTicks[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

struct ValueRange {
  double Low, High, Step;
};

// The curves' extent widened to whole grid steps, with at least 6 dB shown.
ValueRange DbRangeOf(double low, double high) {
  if (low > high) low = -1, high = 1;
  if (high - low < 6) {
    const double middle = (low + high) / 2;
    low = middle - 3, high = middle + 3;
  }
  const double span = high - low;
  // The step grows with the span: 1 dB up to 12, 3 up to 30, 10 up to 60, and 20 beyond that.
  const double step = span <= 12 ? 1 : span <= 30 ? 3 : span <= 60 ? 10 : 20;
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

// Any other unit: steps of 1, 2 or 5 times a power of ten, at most ten of
// them, with zero on the axis.
ValueRange PlainRangeOf(double low, double high) {
  if (low > high) low = -1, high = 1;
  // For 0..0.27: rough is 0.027, power is 0.01, 5×0.01 is the first multiple ≥ rough, so the step
  // is 0.05 and the range is 0..0.3.
  low = std::min(low, 0.0), high = std::max(high, 0.0);
  // A curve that is all zeros gets the range 0..1 rather than a zero span.
  if (high - low < 1e-9) high = low + 1;
  const double rough = (high - low) / 10;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = 10 * power;
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      step = factor * power;
      break;
    }
  }
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

ValueRange RangeOf(const std::vector<const Curve*>& curves, const std::string& unit) {
  // Degrees always use a fixed ±180 range in 45° steps, whatever the data.
  if (unit == "deg") return {-180, 180, 45};
  double low = 1e300, high = -1e300;
  for (const Curve* c : curves) {
    for (const CurvePoint& p : c->Points) {
      // Values below -200 in any unit are left out of the range so that they do not stretch it;
      // DrawCurve still draws them, pinned to the bottom edge.
      if (!std::isfinite(p.Value) || p.Value < -200) continue;
      low = std::min(low, p.Value);
      high = std::max(high, p.Value);
    }
  }
  // Any unit starting with "dB" takes the decibel ranging.
  return unit == "dB" || unit.rfind("dB", 0) == 0 ? DbRangeOf(low, high) : PlainRangeOf(low, high);
}

// Where the x axis begins and ends, and its labelled ticks.
struct XAxis {
  PlotAxis Kind;
  double Low, High;
  std::vector<double> Ticks;
  std::string Label;

  int Of(double x) const {
    // On the frequency axis the share is logarithmic: √(20·20000) ≈ 632 Hz gives a share of 0.5,
    // the middle pixel. Values outside Low..High map outside the plot area.
    const double share =
        Kind == PlotAxis::Frequency ? std::log(x / Low) / std::log(High / Low) : (x - Low) / (High - Low);
    return Left + static_cast<int>(std::lround((Right - Left) * share));
  }
  bool Holds(double x) const { return x >= Low && x <= High; }
};

XAxis FrequencyAxis() {
  return {PlotAxis::Frequency, LowHz, HighHz, {std::begin(FrequencyTicks), std::end(FrequencyTicks)}, "Frequency [Hz]"};
}

// The curves' time span widened to whole milliseconds, a tick on each.
XAxis TimeAxis(const std::vector<const Curve*>& curves) {
  // The span starts at 0..1 ms, so that always shows, and it takes each curve's first and last
  // point as its extent, so points are expected in rising x.
  double low = 0, high = 1;
  for (const Curve* c : curves) {
    if (c->Points.empty()) continue;
    low = std::min(low, std::floor(c->Points.front().Hz));
    high = std::max(high, std::ceil(c->Points.back().Hz));
  }
  XAxis axis{PlotAxis::Time, low, high, {}, "Time [ms]"};
  // One tick per whole millisecond: curves spanning -2.3..10.1 ms give an axis of -3..11 with 15
  // ticks.
  for (double ms = low; ms <= high; ++ms) axis.Ticks.push_back(ms);
  return axis;
}

int YOf(const ValueRange& r, double value) {
  // Clamping pins out-of-range values to the top or bottom edge instead of drawing outside the
  // plot.
  const double clamped = std::clamp(value, r.Low, r.High);
  return Bottom - static_cast<int>(std::lround((Bottom - Top) * (clamped - r.Low) / (r.High - r.Low)));
}

std::string TickText(const XAxis& axis, double x) {
  char text[16];
  if (axis.Kind == PlotAxis::Frequency && x >= 1000) {
    // 2000 prints as "2k" and 20000 as "20k".
    std::snprintf(text, sizeof text, "%gk", x / 1000);
  } else {
    std::snprintf(text, sizeof text, "%g", x);
  }
  return text;
}

void DrawGrid(Canvas& canvas, const XAxis& axis, const ValueRange& r, const std::string& unit) {
  canvas.SetFontSize(7);
  BeginGridPen(canvas);
  for (double x : axis.Ticks) {
    canvas.MoveTo(axis.Of(x), Top);
    canvas.LineTo(axis.Of(x), Bottom);
  }
  // The small tolerance keeps the last line even when adding up the floating step lands just above
  // High.
  for (double v = r.Low; v <= r.High + 1e-9 * r.Step; v += r.Step) {
    canvas.MoveTo(Left, YOf(r, v));
    canvas.LineTo(Right, YOf(r, v));
  }
  EndGridPen(canvas);
  for (double x : axis.Ticks) {
    const std::string text = TickText(axis, x);
    canvas.TextOut(axis.Of(x) - canvas.TextWidth(text) / 2, Bottom + 4, text);
  }
  canvas.TextOut((Left + Right) / 2 - 30, Bottom + 17, axis.Label);
  for (double v = r.Low; v <= r.High + 1e-9 * r.Step; v += r.Step) {
    char text[16];
    // Steps below 1 are a whole number of their power of ten: %g of the
    // rounded value reads 0.3, not 0.30000000000000004.
    std::snprintf(text, sizeof text, "%g", std::abs(v) < 1e-9 * r.Step ? 0.0 : std::round(v / r.Step) * r.Step);
    canvas.TextOut(Left - 6 - canvas.TextWidth(text), YOf(r, v) - 6, text);
  }
  canvas.TextOut(4, 4, "[" + unit + "]");
}

void DrawCurve(Canvas& canvas, const Curve& c, const XAxis& axis, const ValueRange& r) {
  bool started = false;
  for (const CurvePoint& p : c.Points) {
    // Points off the axis or not finite are skipped; the first drawable point moves the pen and
    // each later one draws to it.
    if (!axis.Holds(p.Hz) || !std::isfinite(p.Value)) continue;
    const int x = axis.Of(p.Hz), y = YOf(r, p.Value);
    if (started) {
      canvas.LineTo(x, y);
    } else {
      canvas.MoveTo(x, y);
      started = true;
    }
  }
}

// The report drawn over another: red and blue, which neither scheme's
// yellow and green traces are, lighter on a dark background.
bool DarkBackground(const GraphState& graph) {
  const Rgb b = graph.PlotColors.Background;
  // The three channels must sum below 384 to count as dark: 0x202020 sums to 96 (dark), white to
  // 765 (light).
  return ((b >> 16) & 0xFF) + ((b >> 8) & 0xFF) + (b & 0xFF) < 3 * 0x80;
}

TraceColors OverlayColors(const GraphState& graph) {
  return DarkBackground(graph) ? TraceColors{0xFF6060, 0x60A0FF} : TraceColors{0xD00000, 0x0040E0};
}

// Curves come in Channels order, and a channel without this curve is simply left out.
std::vector<const Curve*> CurvesOf(const Report& r, const std::string& name) {
  std::vector<const Curve*> curves;
  for (Channel c : Channels) {
    if (const Curve* curve = r.FindCurve(name, c)) curves.push_back(curve);
  }
  return curves;
}

}  // namespace

const std::vector<PlotSpec>& ReportPlots() {
  // Built once on first call; the returned reference stays valid for the program's life.
  static const std::vector<PlotSpec> plots = {
      {"response", "Frequency response, against 1 kHz"},
      {"thd", "THD versus frequency"},
      {"noise_spectrum", "Noise spectrum"},
      {"tone_spectrum", "1 kHz distortion spectrum"},
      {"phase", "Phase, latency removed"},
      {"group_delay", "Group delay, latency removed"},
      {"impulse", "Impulse response", PlotAxis::Time},
      {"step", "Step response", PlotAxis::Time},
  };
  return plots;
}

std::string PlotReadout(const Report& r, const PlotSpec& plotSpec, int x, int y, const PlotOverlay* overlay) {
  std::vector<const Curve*> all = CurvesOf(r, plotSpec.Curve);
  if (overlay) {
    const std::vector<const Curve*> others = CurvesOf(overlay->Other, plotSpec.Curve);
    all.insert(all.end(), others.begin(), others.end());
  }
  // No curves, or a pixel outside the plot area, gives an empty string.
  if (all.empty() || x < Left || x > Right || y < Top || y > Bottom) return {};
  const std::string& unit = all.front()->Unit;
  const XAxis axis = plotSpec.Axis == PlotAxis::Time ? TimeAxis(all) : FrequencyAxis();
  const ValueRange range = RangeOf(all, unit);
  const double across = static_cast<double>(x - Left) / (Right - Left);
  const double up = static_cast<double>(Bottom - y) / (Bottom - Top);
  char text[96];
  int n = 0;
  if (axis.Kind == PlotAxis::Frequency) {
    // This is the inverse of XAxis::Of for frequency: 20·1000^across, so across 0.5 gives about
    // 632 Hz.
    const double hz = axis.Low * std::pow(axis.High / axis.Low, across);
    // 632 Hz prints as "632 Hz", and 2500 Hz as "2.50 kHz".
    n = hz < 1000 ? std::snprintf(text, sizeof text, "%.0f Hz", hz)
                  : std::snprintf(text, sizeof text, "%.2f kHz", hz / 1000);
  } else {
    n = std::snprintf(text, sizeof text, "%.2f ms", axis.Low + across * (axis.High - axis.Low));
  }
  const double value = range.Low + up * (range.High - range.Low);
  const bool decibels = unit.rfind("dB", 0) == 0;
  // The value is appended after the x part's n characters: two decimals for dB units, %.4g
  // otherwise.
  std::snprintf(text + n, sizeof text - static_cast<size_t>(n), decibels ? ", %.2f %s" : ", %.4g %s", value,
                unit.c_str());
  std::string readout = text;
  // The format always leaves a space before the unit, so an empty unit would leave a trailing
  // blank.
  if (unit.empty()) readout.pop_back();  // the blank before no unit
  return readout;
}

void DrawReportPlot(Canvas& canvas, const Report& r, const PlotSpec& plotSpec, const GraphState& graph,
                    const PlotOverlay* overlay) {
  DrawPlotFrame(canvas, graph, PlotWidth, PlotHeight, Left, Top, Right, Bottom);
  const std::vector<const Curve*> curves = CurvesOf(r, plotSpec.Curve);
  const std::vector<const Curve*> others =
      overlay ? CurvesOf(overlay->Other, plotSpec.Curve) : std::vector<const Curve*>{};
  std::vector<const Curve*> all = curves;
  all.insert(all.end(), others.begin(), others.end());
  // With no curves the unit defaults to "dB", so an empty plot shows a -3..3 dB grid.
  const std::string unit = all.empty() ? "dB" : all.front()->Unit;
  const XAxis axis = plotSpec.Axis == PlotAxis::Time ? TimeAxis(all) : FrequencyAxis();
  const ValueRange range = RangeOf(all, unit);
  DrawGrid(canvas, axis, range, unit);
  canvas.SetFontSize(8);
  canvas.TextOut(Left + 40, 5, plotSpec.Title);
  if (all.empty()) {
    // Inside the plot area, on its background.
    canvas.SetFontColor(DarkBackground(graph) ? 0xE0E0E0 : Black);
    canvas.TextOut((Left + Right) / 2 - 20, (Top + Bottom) / 2, "no data");
    canvas.SetFontColor(Black);
    return;
  }
  struct LegendEntry {
    std::string Text;
    Rgb Color;
  };
  std::vector<LegendEntry> legend;
  const auto draw = [&](const std::vector<const Curve*>& set, const TraceColors& colors, const std::string& name) {
    for (const Curve* c : set) {
      // The colour follows the channel: the set's Left colour for the left channel, its Right
      // colour otherwise.
      const Rgb color = c->Of == Channel::Left ? colors.Left : colors.Right;
      canvas.SetPenColor(color);
      canvas.SetPenWidth(1);
      DrawCurve(canvas, *c, axis, range);
      legend.push_back(
          {std::string(c->Of == Channel::Left ? "Left" : "Right") + (name.empty() ? "" : " " + name), color});
    }
  };
  // The report's own curves use the scheme's second trace colours and are drawn first, so the
  // overlay's curves lie on top; the legend keeps the same order.
  draw(curves, graph.PlotColors.Trace[1], overlay ? overlay->Name : "");
  if (overlay) draw(others, OverlayColors(graph), overlay->OtherName);
  constexpr int Gap = 8;
  int x = Right;
  // Subtracting the whole legend's width first right-aligns it, ending one Gap short of Right.
  for (const LegendEntry& e : legend) x -= canvas.TextWidth(e.Text) + Gap;
  for (const LegendEntry& e : legend) {
    canvas.SetFontColor(e.Color);
    canvas.TextOut(x, 5, e.Text);
    x += canvas.TextWidth(e.Text) + Gap;
  }
  // The font colour is reset to black so that later text on the same canvas is not left in the
  // last legend colour.
  canvas.SetFontColor(Black);
}

}  // namespace brevanto::report
