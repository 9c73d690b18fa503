#pragma once
// The sine sweep plot: the response measured so far, left and right channel
// of recording device 2, on the logarithmic frequency and dB axes. It
// redraws the whole 673 x 428 canvas and writes nothing else.

#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "measure/sweep/SweepResults.h"

namespace brevanto {

void DrawSineSweepLn(Canvas& canvas, const SweepResults& sweep, const GraphState& graph);

}  // namespace brevanto
