#pragma once
// The report's four plots drawn with the graph code: frequency response,
// THD versus frequency, noise spectrum and the 1 kHz distortion spectrum,
// each with both channels on a logarithmic 20 Hz..20 kHz axis and a dB
// axis fitted to the curves. No window: the window shows them, the HTML
// file embeds them.

#include <string>
#include <vector>

#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "report/ReportRecord.h"

namespace brevanto::report {

constexpr int PlotWidth = 560, PlotHeight = 320;

struct PlotSpec {
  std::string Curve;  // the curves' name in the report
  std::string Title;
};

// In the order the window and the HTML file show them.
const std::vector<PlotSpec>& ReportPlots();

// Draws the plot of `plotSpec` for both channels onto a PlotWidth x
// PlotHeight canvas; a report without the curve draws the frame and "no
// data".
void DrawReportPlot(Canvas& canvas, const Report& r, const PlotSpec& plotSpec, const GraphState& graph);

}  // namespace brevanto::report
