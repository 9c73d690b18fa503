#pragma once
// The plots of the main window's two analyser panels. Each one redraws its
// whole 471 x 300 canvas from a panel snapshot and the shared graph state;
// it writes nothing but the canvas. The caller owns the canvas and shows the
// finished image in one piece.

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

}  // namespace brevanto
