/*
 * Draws the pieces the plots share onto a Canvas: the frame with its stepped grey border, the grid
 * pen, the channel legend and the logarithmic axes with their labels. It also holds the panel
 * title and index helpers. DrawPlotFrame leaves the brush clear and the font black for what
 * follows. BeginGridPen and EndGridPen bracket the dotted grid lines, but EndGridPen puts back
 * only the solid style: the brush stays solid black and the pen keeps the grid colour. PanelIndex
 * throws for any panel other than 1 or 2, and the legend goes through it.
 */
#include "graph/PlotFrame.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace brevanto {

namespace {

// Border step i, counted from the plot area outward, is grey 150 + 4i.
Rgb BorderGrey(int step) {
  // Step 1 is 154 in each channel, step 16 is 214 and step 25 is 250, all within a byte.
  const Rgb level = static_cast<Rgb>(150 + 4 * step);
  return (level << 16) | (level << 8) | level;
}

void Line(Canvas& canvas, int x1, int y1, int x2, int y2) {
  // LineTo leaves out its end point, so each Line leaves out (x2, y2).
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

}  // namespace

void DrawPlotFrame(Canvas& canvas, const GraphState& graph, int width, int height, int left, int top, int right,
                   int bottom) {
  canvas.SetBrushStyle(BrushStyle::Solid);
  canvas.SetBrushColor(graph.PlotColors.Background);
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.SetPenWidth(1);
  canvas.SetPenColor(Black);
  // This call covers the whole canvas with a solid brush, which is what lets a backdrop that
  // starts with the frame be kept. The black pen outlines the outermost pixels.
  canvas.Rectangle(0, 0, width, height);

  // Top and right border first; the bottom and left border then overwrite
  // the corners where they cross.
  for (int i = 1; i <= 16; ++i) {
    canvas.SetPenColor(BorderGrey(i));
    Line(canvas, left - i, top - i, right + i, top - i);
    Line(canvas, right + i, top - i, right + i, bottom + i + 3);
  }
  for (int i = 1; i <= 25; ++i) {
    canvas.SetPenColor(BorderGrey(i));
    Line(canvas, left - i, bottom + i, right + i, bottom + i);
    // The top border is only 16 steps deep, so left-border lines past step 16 start at its outer
    // row.
    Line(canvas, left - i, top - std::min(i, 16), left - i, bottom + i);
  }

  // A margin wider than the border (a plot with longer axis labels) takes
  // the border's outer grey, so its labels stand on grey as everywhere else
  // rather than on the plot's background. A plot whose margins are the
  // border's own widths has none of these strips.
  const auto strip = [&canvas](int x1, int y1, int x2, int y2, Rgb grey) {
    // An empty strip is skipped rather than drawn.
    if (x2 <= x1 || y2 <= y1) return;
    canvas.SetPenColor(grey);
    canvas.SetBrushColor(grey);
    canvas.Rectangle(x1, y1, x2, y2);
  };
  // With the main window's margins 25, 16, 16 and 25, all four strips are empty. Here x2 is 0, and
  // below top - 16 is 0, right + 17 is width + 1 and bottom + 26 is height + 1.
  strip(0, 0, left - 25, height, BorderGrey(25));
  strip(left - 25, 0, width, top - 16, BorderGrey(16));
  strip(right + 17, top - 16, width, height, BorderGrey(16));
  strip(left - 25, bottom + 26, right + 17, height, BorderGrey(25));

  canvas.SetBrushStyle(BrushStyle::Clear);
  canvas.SetFontColor(Black);
}

void BeginGridPen(Canvas& canvas) {
  canvas.SetBrushStyle(BrushStyle::Solid);
  canvas.SetBrushColor(Black);
  canvas.SetPenColor(GridDotColor);
  canvas.SetPenStyle(PenStyle::Dot);
  canvas.SetPenWidth(1);
}

void EndGridPen(Canvas& canvas) { canvas.SetPenStyle(PenStyle::Solid); }

void DrawChannelLegend(Canvas& canvas, const GraphState& graph, const PanelSnapshot& panel, std::string_view title) {
  // The legend row sits 15 pixels above the plot, and its sample lines run 7 rows down.
  const int y = graph.PlotTop - 15;
  canvas.TextOut(graph.PlotLeft + 80, y, title);
  int x = graph.PlotLeft + 90 + canvas.TextWidth(title);

  // The trace set is taken by the panel number, which PanelIndex checks.
  const TraceColors& colors = graph.PlotColors.Trace[PanelIndex(panel.Panel)];
  canvas.SetPenWidth(2);
  canvas.SetPenColor(colors.Left);
  Line(canvas, x, y + 7, x + 20, y + 7);
  canvas.TextOut(x + 25, y, "Left");
  x += 30 + canvas.TextWidth("Left");

  canvas.SetPenColor(colors.Right);
  Line(canvas, x, y + 7, x + 20, y + 7);
  canvas.TextOut(x + 25, y, "Right");

  if (ShowsGeneratorFrequencies(panel)) {
    canvas.TextOut(x + 75, y, "(" + WholeHertzText(panel.FreqL) + ", " + WholeHertzText(panel.FreqR) + " Hz)");
  }
  // Puts the pen width back to 1 after the 2-pixel sample lines.
  canvas.SetPenWidth(1);
}

void DrawLevelCaption(Canvas& canvas, int left, int top, std::string_view caption) {
  canvas.TextOut(left - 20, top - 17, caption);
}

void DrawLogScales(Canvas& canvas, const LogAxes& axes) {
  const int l = axes.Left, t = axes.Top, r = axes.Right, b = axes.Bottom;
  // Six 20 dB rows cover the frame, with j = 6 at the bottom edge at -120.
  auto levelRow = [&](int j) { return t + (j * (b - t)) / 6; };

  // The -120 dB row at the bottom carries no label.
  for (int j = 0; j <= 5; ++j) canvas.TextOut(l - 18 - j, levelRow(j) - 5, std::to_string(-20 * j));

  struct FrequencyLabel {
    long double v;  // frequency over 10 Hz
    const char* text;
  };
  static constexpr std::array<FrequencyLabel, 10> Labels{{{1, "10"},
                                                          {2, "20"},
                                                          {5, "50"},
                                                          {10, "100"},
                                                          {20, "200"},
                                                          {50, "500"},
                                                          {100, "1k"},
                                                          {200, "2k"},
                                                          {500, "5k"},
                                                          {1000, "10k"}}};
  for (const FrequencyLabel& label : Labels) canvas.TextOut(axes.GridX(label.v) - 5, b + 2, label.text);
  canvas.TextOut(axes.GridX(2000), b + 2, "20k");
  canvas.TextOut(l + (r - l) / 2 - 25, b + 12, "Frequency [Hz]");

  BeginGridPen(canvas);
  // Only the five inner level rows are gridded. With the solid black brush the dots' gaps are
  // painted black.
  for (int j = 1; j <= 5; ++j) Line(canvas, l, levelRow(j), r, levelRow(j));
  auto verticalAt = [&](long double v) {
    const int x = axes.GridX(v);
    Line(canvas, x, t, x, b);
  };
  // Together with the loop this draws 20 Hz to 10 kHz at 1 to 10 per decade.
  verticalAt(10);
  verticalAt(100);
  for (int k = 2; k <= 10; ++k) {
    verticalAt(k);
    verticalAt(10 * k);
    verticalAt(100 * k);
  }
  EndGridPen(canvas);
}

void DrawLogAxes(Canvas& canvas, const LogAxes& axes) {
  DrawLevelCaption(canvas, axes.Left, axes.Top, "[dB]");
  DrawLogScales(canvas, axes);
}

std::string PanelTitle(const PanelSnapshot& panel, std::string_view generatorTitle, std::string_view deviceSuffix) {
  // Only panel 1 with the generator on takes the generator title; otherwise the title is the
  // device name with the suffix.
  if (panel.Panel == 1 && panel.GeneratorOn) return std::string(generatorTitle);
  return panel.DeviceName + std::string(deviceSuffix);
}

size_t PanelIndex(int panel) {
  // The number itself becomes the index.
  if (panel < 1 || panel > 2) throw std::invalid_argument("no analyser panel " + std::to_string(panel));
  return static_cast<size_t>(panel);
}

bool ShowsGeneratorFrequencies(const PanelSnapshot& panel) {
  // Frequencies are shown only for panel 1, with the generator on and in sine mode.
  return panel.Panel == 1 && panel.GeneratorOn && panel.Mode == GeneratorMode::Sine;
}

}  // namespace brevanto
