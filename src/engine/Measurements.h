#pragma once
// The single-number measurements of each analysed block: tone levels at the
// generator frequencies, the bin table, the display copies with their marked
// tone bins, and the pulse spacing.
//
// Slots are 1 (generator) and 2 (recording device). CalcToneLevels runs on
// the tick, the rest on the UI thread's refresh; callers off the tick hold
// the engine lock.

#include "engine/SignalState.h"

namespace brevanto {

// Level in dB of an amplitude in sample units: about 0 dB at full scale,
// floored at LevelFloor. Shared by the tone levels, the plots and CSV.
float LevelDb(float amplitude);

// Amplitude and dB of the slot's block at the generator frequencies, freqL
// on the left channel and freqR on the right.
void CalcToneLevels(SlotAnalysis& a, int slot, float freqL, float freqR);

// Both rows of BinFreq: bin k at k x BinWidthHz.
void FillBinFrequencies(SignalState& s);

// Copies the slot's block and spectrum into the view copies the plots draw.
void CopyToDisplay(SignalState& s, int slot);

// In sine mode, moves the bin nearest each generator frequency to that
// frequency and gives it the tone amplitude in both slots' view spectra.
// A frequency more than 20000 Hz from every bin leaves its channel unmarked.
void MarkToneBins(SignalState& s);

// The two pulses of a block: where its left and right channel peak, and
// their spacing in ms, folded towards 20 ms.
struct PulseDelay {
  int32_t PulsePeakL = 0, PulsePeakR = 0;
  float PulseDelayMs = 0;
};

// The pulses of the recording device's block, its two channels.
PulseDelay MeasurePulseDelay(const Block& left, const Block& right);

}  // namespace brevanto
