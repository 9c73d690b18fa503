#pragma once
// The averaged spectrum plot: the running means of the generator and of
// recording device 2, each channel a curve, on the logarithmic frequency and
// dB axes, under a header naming the generator's signal and the devices. It
// redraws the whole 673 x 428 canvas and writes nothing else.

#include <array>
#include <string_view>

#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "measure/averaging/AveragedSpectra.h"

namespace brevanto {

// One curve of the plot as its legend shows it.
struct AverageCurve {
  std::string_view Name;
  Rgb Color;
};

// The four curves in the order of AveragedSpectra::Rows (the generator's
// left and right, the recording device's left and right), in the colours
// the plot draws them with under `graph`'s scheme. Any thread.
std::array<AverageCurve, 4> AverageCurves(const GraphState& graph);

void DrawSpecAverLn(Canvas& canvas, const AveragedSpectra& averages, const GraphState& graph);

}  // namespace brevanto
