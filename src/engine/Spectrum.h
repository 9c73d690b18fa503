#pragma once
// The amplitude spectrum of each analysed block and the running averages.
//
// CalcSpectrum runs on the tick right after a block enters a slot; the
// averaging window and the command line start and stop the averages under
// the engine lock.

#include "engine/SignalParts.h"

namespace brevanto {

// Spectrum of the slot's block (positions 1..4096 of each channel) into
// SpecL/SpecR[slot], bins 0..SpectrumBinsConst, in sample units: a sine on
// a bin reads its amplitude there. While averaging, also folds the spectrum
// into the slot's rows of AvgSpectra.
void CalcSpectrum(SlotAnalysis& a, int slot);

// Clears the averages and their counts, then starts folding spectra in.
void StartAveraging(SlotAnalysis& a);
// Stops folding; the averages stay for drawing and saving.
void StopAveraging(SlotAnalysis& a);

}  // namespace brevanto
