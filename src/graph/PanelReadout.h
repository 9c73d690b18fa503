#pragma once
// What a point of an analyser panel's plot stands for on its axes, for the
// label that follows the pointer: the waveform's time and level, the
// spectrum's frequency and level (dB on the logarithmic axes, percent of
// full scale on the linear ones). Read from the plot frame and the panel's
// scales alone, so it needs nothing the tick shares.

#include <string>

#include "graph/DisplaySettings.h"
#include "graph/GraphState.h"
#include "graph/PlotMath.h"

namespace brevanto {

enum class PanelPlot { Waveform, Spectrum };

// "2.50 ms, 50.0 %" (with "L"/"R" before the level where the channels are
// split), "1.00 kHz, -20.0 dB", "250 Hz, 12.5 %"; empty outside the plot
// frame. (x, y) are the plot image's pixels.
std::string PanelReadout(const DisplaySettings& display, const GraphState& graph, int panel, PanelPlot plot, int x,
                         int y);

// The same for a plot on logarithmic axes (10 Hz to 20 kHz, the level floor
// to full scale): "1.00 kHz, -20.0 dB"; empty outside its frame.
std::string LogAxesReadout(const LogAxes& axes, int x, int y);

// The sweep's and the averaging's plot, on the measurement windows' frame.
std::string MeasurePlotReadout(int x, int y);

}  // namespace brevanto
