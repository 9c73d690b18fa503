#pragma once
// The amplitude spectrum of each analysed block and the running averages.
//
// CalcSpectrum runs on the tick right after a block enters a slot; the
// averaging window and the command line start and stop the averages under
// the engine lock.

#include "engine/SignalState.h"

namespace brevanto {

// Spectrum of the slot's block (positions 1..4096 of each channel) into
// SpecL/SpecR[slot], bins 0..SpectrumBins, in sample units: a sine on a bin
// reads its amplitude there. While averaging, also folds the spectrum into
// the slot's rows of AvgSpectra.
void CalcSpectrum(SignalState& s, int slot);

// Clears the averages and their counts, then starts folding spectra in.
void StartAveraging(SignalState& s);
// Stops folding; the averages stay for drawing and saving.
void StopAveraging(SignalState& s);

}  // namespace brevanto
