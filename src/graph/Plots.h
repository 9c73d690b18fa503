#pragma once
// The plots. Each one redraws its whole canvas; the caller owns the canvas
// (471 x 300 for the main window's panels, 673 x 428 for the test windows)
// and shows the finished image in one piece.
//
// The panel plots draw a panel snapshot and write nothing but the canvas.
// DrawSpecAverLn reads AvgSpectra, which the tick writes: call it under the
// engine lock.

#include "engine/SignalState.h"
#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "graph/PanelSnapshot.h"

namespace brevanto {

// Waveform of a panel: the first 10 time divisions of its block.
void DrawWaveform(Canvas& canvas, const PanelSnapshot& panel, const GraphState& graph);

// Spectrum of a panel on a linear frequency and level axis.
void DrawSpectrumLinear(Canvas& canvas, const PanelSnapshot& panel, const GraphState& graph);

// Spectrum of a panel from 10 Hz to 20 kHz and 0 to -120 dB.
void DrawSpectrumLog(Canvas& canvas, const PanelSnapshot& panel, const GraphState& graph);

// The form the panel's "Ln" box chooses.
void DrawSpectrum(Canvas& canvas, const PanelSnapshot& panel, const GraphState& graph);

// Sine sweep results so far. A stored frequency of exactly 0 is drawn at
// 10 Hz and becomes 10 in the sweep arrays, so an export shows what the plot
// shows.
void DrawSineSweepLn(Canvas& canvas, SignalState& state, const GraphState& graph);

// Averaged spectra of the generator and of recording device 2.
void DrawSpecAverLn(Canvas& canvas, const SignalState& state, const GraphState& graph);

}  // namespace brevanto
