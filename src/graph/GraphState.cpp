#include "graph/GraphState.h"

namespace brevanto {

namespace {

// Margins of every plot area inside its bitmap.
constexpr int MarginLeft = 25, MarginTop = 16, MarginRight = 16, MarginBottom = 25;

constexpr std::array<float, 7> TimeScales{10, 5, 2, 1, 0.5f, 0.2f, 0.1f};
constexpr std::array<int, 7> AmplitudeScales{1, 2, 5, 10, 20, 50, 100};
constexpr std::array<int, 5> FrequencySpans{20, 10, 5, 2, 1};

template <typename Table>
bool HasPosition(const Table& table, int position) {
  return position >= 1 && position <= static_cast<int>(table.size());
}

}  // namespace

void ApplyColorScheme(SignalState& state, GraphState& graph, int imageWidth, int imageHeight) {
  graph.PlotLeft = MarginLeft;
  graph.PlotRight = imageWidth - MarginRight;
  graph.PlotTop = MarginTop;
  graph.PlotBottom = imageHeight - MarginBottom;
  const int d = graph.PlotBottom - graph.PlotTop;
  graph.PlotQuarter1 = graph.PlotTop + d / 4;
  graph.PlotMiddle = graph.PlotTop + (2 * d) / 4;
  graph.PlotQuarter3 = graph.PlotTop + (3 * d) / 4;

  if (state.ColorScheme <= 0) state.ColorScheme = DarkScheme;
  LoadSchemeColors(graph, state.ColorScheme);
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

void ToggleColorScheme(SignalState& state, GraphState& graph) {
  state.ColorScheme = state.ColorScheme == DarkScheme ? LightScheme : DarkScheme;
  ApplyColorScheme(state, graph);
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
  SetMeasurePlotFrame(graph);
  return graph;
}

void SetPlotScale(SignalState& state, int panel, int position, PlotScale scale) {
  if (panel < 1 || panel > 2) return;
  const size_t row = static_cast<size_t>(position - 1);
  switch (scale) {
    case PlotScale::TimeScale:
      if (HasPosition(TimeScales, position)) state.TimeScale[panel] = TimeScales[row];
      break;
    case PlotScale::WaveAmpScale:
      if (HasPosition(AmplitudeScales, position)) state.WaveAmpScale[panel] = AmplitudeScales[row];
      break;
    case PlotScale::FreqSpan:
      if (HasPosition(FrequencySpans, position)) state.FreqSpan[panel] = FrequencySpans[row];
      break;
    case PlotScale::SpecAmpScale:
      if (HasPosition(AmplitudeScales, position)) state.SpecAmpScale[panel] = AmplitudeScales[row];
      break;
  }
}

std::string SetLevelUnitCaptions(bool inDb) { return inDb ? "dB" : ""; }

}  // namespace brevanto
