#pragma once
// Magnitude spectra of the blocks in the two analysis slots, and their
// running averages.
//
// The tick calls CalcSpectrum for every block it copies into a slot; the
// averaging window and the command line start and stop the averages under
// the engine lock.

#include "engine/SignalParts.h"

namespace brevanto {

// Transforms samples 1 to 4096 of the slot's left and right block
// (MagnitudeSpectra) and writes bins 0..SpectrumBinsConst of each to
// SpecL/SpecR[slot], scaled so that a sine centred on a bin gives its peak
// sample value there. While averaging, also folds both into the slot's rows
// of AvgSpectra.
void CalcSpectrum(SlotAnalysis& a, int slot);

// Clears the averages and their counts, then starts folding spectra in.
void StartAveraging(SlotAnalysis& a);
// Stops folding; the averages stay for drawing and saving.
void StopAveraging(SlotAnalysis& a);

}  // namespace brevanto
