#pragma once
// Drawing steps shared by the plots: the filled frame with its shaded
// border, the grid pen, the channel legend of the main-window plots and the
// logarithmic frequency and dB axes.

#include <string>
#include <string_view>

#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "graph/PanelSnapshot.h"
#include "graph/PlotMath.h"

namespace brevanto {

constexpr Rgb Black = 0x000000;
constexpr Rgb GridDotColor = 0xC0C0C0;

// Fills a width x height bitmap with the background, outlines it in black,
// shades the border around the plot area (left, top, right, bottom) and
// leaves the brush clear and the font black for the labels.
void DrawPlotFrame(Canvas& canvas, const GraphState& graph, int width, int height, int left, int top, int right,
                   int bottom);

// Silver dots with black between them; EndGridPen returns to a solid pen.
void BeginGridPen(Canvas& canvas);
void EndGridPen(Canvas& canvas);

// Title, the two channel marks of the panel's trace set with "Left" and
// "Right", and the generator frequencies where the panel shows them, along
// the top of a main plot.
void DrawChannelLegend(Canvas& canvas, const GraphState& graph, const PanelSnapshot& panel, std::string_view title);

// The level axis caption above the left margin ("[dB]", "%").
void DrawLevelCaption(Canvas& canvas, int left, int top, std::string_view caption);

// dB labels, frequency labels 10 .. 20k, "Frequency [Hz]" and the grid.
void DrawLogScales(Canvas& canvas, const LogAxes& axes);

// "[dB]" and then the scales.
void DrawLogAxes(Canvas& canvas, const LogAxes& axes);

// Title of a panel plot: generatorTitle on panel 1 while the generator runs,
// otherwise the panel's recording device name followed by deviceSuffix.
std::string PanelTitle(const PanelSnapshot& panel, std::string_view generatorTitle, std::string_view deviceSuffix);

// The index of an analyser panel (1 or 2); throws std::invalid_argument
// for any other number.
size_t PanelIndex(int panel);

// Panel 1 shows the generator frequencies while a sine is generated.
bool ShowsGeneratorFrequencies(const PanelSnapshot& panel);

}  // namespace brevanto
