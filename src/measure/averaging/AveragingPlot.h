#pragma once
// The averaged spectrum plot: the running means of the generator and of
// recording device 2, each channel a curve, on the logarithmic frequency and
// dB axes, under a header naming the generator's signal and the devices. It
// redraws the whole 673 x 428 canvas and writes nothing else.

#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "measure/averaging/AveragedSpectra.h"

namespace brevanto {

void DrawSpecAverLn(Canvas& canvas, const AveragedSpectra& averages, const GraphState& graph);

}  // namespace brevanto
