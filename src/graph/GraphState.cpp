/*
 * Lays out the plot frames from the image sizes with fixed margins, loads a colour scheme's table,
 * and turns track-bar positions into scale values through fixed tables. ApplyColorScheme sets the
 * main frame first and then the colours, and ToggleColorScheme flips the scheme and goes through
 * it again. MeasurePlotGraph builds a separate state holding only the measurement frame and the
 * colours. Each scale table is read from position 1, and a position outside it leaves the setting
 * alone.
 */
#include "graph/GraphState.h"

namespace brevanto {

namespace {

// Margins of every plot area inside its bitmap.
constexpr int MarginLeft = 25, MarginTop = 16, MarginRight = 16, MarginBottom = 25;

// Position 1 is the widest setting: 10 ms per division falling to 0.1, amplitude 1 rising to 100,
// and a span of 20 kHz falling to 1.
constexpr std::array<float, 7> TimeScales{10, 5, 2, 1, 0.5f, 0.2f, 0.1f};
constexpr std::array<int, 7> AmplitudeScales{1, 2, 5, 10, 20, 50, 100};
constexpr std::array<int, 5> FrequencySpans{20, 10, 5, 2, 1};

// Stores the table's value of a track-bar position (1 is the first) in
// `scale`; a position past the table changes nothing.
template <typename Table, typename Value>
void StoreScale(const Table& table, int position, Value& scale) {
  // For example, position 3 of AmplitudeScales reads index 2 and stores 5, while position 0 or 8
  // stores nothing.
  if (position >= 1 && position <= static_cast<int>(table.size())) scale = table[static_cast<size_t>(position - 1)];
}

}  // namespace

void ApplyColorScheme(DisplaySettings& display, GraphState& graph, int imageWidth, int imageHeight) {
  graph.PlotLeft = MarginLeft;
  graph.PlotRight = imageWidth - MarginRight;
  graph.PlotTop = MarginTop;
  graph.PlotBottom = imageHeight - MarginBottom;
  // With the default 300-pixel height, PlotBottom is 275 and d is 259, which gives rows 80, 145
  // and 210; each row is rounded down on its own.
  const int d = graph.PlotBottom - graph.PlotTop;
  graph.PlotQuarter1 = graph.PlotTop + d / 4;
  graph.PlotMiddle = graph.PlotTop + (2 * d) / 4;
  graph.PlotQuarter3 = graph.PlotTop + (3 * d) / 4;

  // The dark scheme is written back into the settings, so a later toggle starts from a named
  // scheme.
  if (display.ColorScheme <= 0) display.ColorScheme = DarkScheme;
  LoadSchemeColors(graph, display.ColorScheme);
}

void LoadSchemeColors(GraphState& graph, int colorScheme) {
  if (colorScheme == DarkScheme) {
    graph.DarkBackgroundChecked = true;
    graph.PlotColors = DarkColors;
  } else if (colorScheme == LightScheme) {
    graph.DarkBackgroundChecked = false;
    graph.PlotColors = LightColors;
  }
}

void ToggleColorScheme(DisplaySettings& display, GraphState& graph) {
  // Light becomes dark and so does any unnamed value. The frame is then reset to the main image's
  // default size.
  display.ColorScheme = display.ColorScheme == DarkScheme ? LightScheme : DarkScheme;
  ApplyColorScheme(display, graph);
}

void SetMeasurePlotFrame(GraphState& graph, int imageWidth, int imageHeight) {
  graph.TestPlotLeft = MarginLeft;
  graph.TestPlotTop = MarginTop;
  graph.TestPlotRight = imageWidth - MarginRight;
  graph.TestPlotBottom = imageHeight - MarginBottom;
}

GraphState MeasurePlotGraph(int colorScheme) {
  GraphState graph;
  LoadSchemeColors(graph, colorScheme);
  // With the default 673 x 428 image the frame is 25..657 across and 16..403 down.
  SetMeasurePlotFrame(graph);
  return graph;
}

void SetPlotScale(DisplaySettings& display, int panel, int position, PlotScale scale) {
  // The PerSlot fields are indexed by the panel number itself.
  if (panel < 1 || panel > 2) return;
  switch (scale) {
    case PlotScale::TimeScale:
      return StoreScale(TimeScales, position, display.TimeScale[panel]);
    case PlotScale::WaveAmpScale:
      return StoreScale(AmplitudeScales, position, display.WaveAmpScale[panel]);
    case PlotScale::FreqSpan:
      return StoreScale(FrequencySpans, position, display.FreqSpan[panel]);
    case PlotScale::SpecAmpScale:
      return StoreScale(AmplitudeScales, position, display.SpecAmpScale[panel]);
  }
}

int ScalePositions(PlotScale scale) {
  switch (scale) {
    case PlotScale::TimeScale:
      return static_cast<int>(TimeScales.size());
    case PlotScale::FreqSpan:
      return static_cast<int>(FrequencySpans.size());
    case PlotScale::WaveAmpScale:
    case PlotScale::SpecAmpScale:
      break;
  }
  // Both amplitude scales share one table, so both have 7 positions.
  return static_cast<int>(AmplitudeScales.size());
}

std::string SetLevelUnitCaptions(bool inDb) { return inDb ? "dB" : ""; }

}  // namespace brevanto
