#pragma once
// The report's plots drawn with the graph code: frequency response, THD
// versus frequency, noise spectrum, the 1 kHz distortion spectrum, phase
// and group delay, each with both channels on a logarithmic 20 Hz..20 kHz
// axis; then the impulse and step responses on a linear time axis. The
// value axis is fitted to the curves (phase: always -180..180 degrees).
// A second report may be drawn over the first, for a comparison. No
// window: the window shows them, the HTML file embeds them.

#include <string>
#include <vector>

#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "report/ReportRecord.h"

namespace brevanto::report {

constexpr int PlotWidth = 560, PlotHeight = 320;

enum class PlotAxis { Frequency, Time };

struct PlotSpec {
  std::string Curve;  // the curves' name in the report
  std::string Title;
  PlotAxis Axis = PlotAxis::Frequency;
};

// A report drawn over the plotted one, in the other trace colours, and the
// names the legend gives the two.
struct PlotOverlay {
  const Report& Other;
  std::string Name = "A", OtherName = "B";
};

// In the order the window and the HTML file show them.
const std::vector<PlotSpec>& ReportPlots();

// Draws the plot of `plotSpec` for both channels onto a PlotWidth x
// PlotHeight canvas; a report without the curve draws the frame and "no
// data". With an overlay, its curves are drawn too, on axes that hold both.
void DrawReportPlot(Canvas& canvas, const Report& r, const PlotSpec& plotSpec, const GraphState& graph,
                    const PlotOverlay* overlay = nullptr);

// What the point (x, y) of that plot, in its units, stands for on its axes:
// "1.23 kHz, -3.40 dB" (or "250 Hz", "4.50 ms"; a plain unit to 4 digits);
// empty outside the plot area or where the plot has no curve. Any thread.
std::string PlotReadout(const Report& r, const PlotSpec& plotSpec, int x, int y, const PlotOverlay* overlay = nullptr);

}  // namespace brevanto::report
