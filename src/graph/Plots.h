#pragma once
// The plots. Each one redraws its whole canvas from the signal state and the
// shared graph state; the caller owns the canvas (471 x 300 for the main
// window's panels, 673 x 428 for the test windows) and shows the finished
// image in one piece.
//
// The panel plots read the display copies (WaveView*, SpecView*, BinFreq),
// which the UI thread takes itself. DrawSpecAverLn reads AvgSpectra, which
// the tick writes: call it under the engine lock or on a snapshot.

#include "engine/SignalState.h"
#include "graph/Canvas.h"
#include "graph/GraphState.h"

namespace brevanto {

// Waveform of a panel (1 or 2): the first 10 time divisions of its block.
void DrawWaveform(Canvas& canvas, const SignalState& state, const GraphState& graph, int panel);

// Spectrum of a panel on a linear frequency and level axis.
void DrawSpectrumLinear(Canvas& canvas, const SignalState& state, const GraphState& graph, int panel);

// Spectrum of a panel from 10 Hz to 20 kHz and 0 to -120 dB.
void DrawSpectrumLog(Canvas& canvas, const SignalState& state, const GraphState& graph, int panel);

// The form the panel's "Ln" box chooses.
void DrawSpectrum(Canvas& canvas, const SignalState& state, const GraphState& graph, int panel);

// Sine sweep results so far. A stored frequency of exactly 0 is drawn at
// 10 Hz and becomes 10 in the sweep arrays, so an export shows what the plot
// shows.
void DrawSineSweepLn(Canvas& canvas, SignalState& state, const GraphState& graph);

// Averaged spectra of the generator and of recording device 2.
void DrawSpecAverLn(Canvas& canvas, const SignalState& state, const GraphState& graph);

}  // namespace brevanto
