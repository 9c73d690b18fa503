#pragma once
// What every plot shares: the colour table of the current scheme, the plot
// frames of the main window and of the measurement windows, and the scale
// settings that the track bars choose.

#include <array>
#include <string>

#include "graph/Canvas.h"
#include "graph/DisplaySettings.h"

namespace brevanto {

constexpr int MainImageWidth = 471, MainImageHeight = 300;
constexpr int MeasureImageWidth = 673, MeasureImageHeight = 428;

constexpr int DarkScheme = 1, LightScheme = 2;

struct TraceColors {
  Rgb Left = 0, Right = 0;
};

// Trace set 1 is analyser panel 1, set 2 panel 2 (and the sweep and the
// recording device's averages), set 0 the generator's averages.
struct PlotColorTable {
  Rgb Background = 0;
  std::array<TraceColors, 3> Trace{};
};

inline constexpr PlotColorTable DarkColors{0x00003C,
                                           {{{0xFFFF00, 0x00FF00}, {0xFFFF00, 0x00FF00}, {0xFFFF00, 0x00FF00}}}};
inline constexpr PlotColorTable LightColors{0xF0F0F0,
                                            {{{0x000000, 0x00AF00}, {0xB4B400, 0x009600}, {0xB4B400, 0x009600}}}};

struct GraphState {
  // Starts as the dark table, so a stored scheme that names no scheme (which
  // keeps the table as it is) still draws readable plots.
  PlotColorTable PlotColors = DarkColors;
  // Plot area of the four main-window plots and its quarter rows.
  int PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;
  int PlotQuarter1 = 0, PlotMiddle = 0, PlotQuarter3 = 0;
  // Plot area of the sweep and averaged plots.
  int TestPlotLeft = 0, TestPlotTop = 0, TestPlotRight = 0, TestPlotBottom = 0;
  // Check mark of the "Dark Background" menu item.
  bool DarkBackgroundChecked = false;
};

// Fixes the main plot frame from the main image size and loads the colours
// of display.ColorScheme. A scheme of 0 or below becomes dark; a value that
// names no scheme keeps the table (and the menu check) as it was.
void ApplyColorScheme(DisplaySettings& display, GraphState& graph, int imageWidth = MainImageWidth,
                      int imageHeight = MainImageHeight);

// The colour table and menu check of a scheme; a value that names no scheme
// keeps them as they are.
void LoadSchemeColors(GraphState& graph, int colorScheme);

// The "Dark Background" menu command: dark becomes light, anything else dark.
void ToggleColorScheme(DisplaySettings& display, GraphState& graph);

// Fixes the measurement windows' plot frame from their image size.
void SetMeasurePlotFrame(GraphState& graph, int imageWidth = MeasureImageWidth, int imageHeight = MeasureImageHeight);

// What a measurement window's plot draws with: the colours of the scheme (dark
// for a value that names none) and the measurement plot frame.
GraphState MeasurePlotGraph(int colorScheme);

// The four scales of a panel, each chosen by its own track bar and named
// after the display field it sets: the waveform's time and amplitude scales
// and the spectrum's frequency span and amplitude scale.
enum class PlotScale { TimeScale, WaveAmpScale, FreqSpan, SpecAmpScale };

// Stores the value of one track-bar position in the panel's scale. A
// position or panel without a value changes nothing.
void SetPlotScale(DisplaySettings& display, int panel, int position, PlotScale scale);
// How many positions the scale's track bar has (1 is the first).
int ScalePositions(PlotScale scale);

// Caption of the four level fields: "dB" when levels are shown in dB.
std::string SetLevelUnitCaptions(bool inDb);

}  // namespace brevanto
