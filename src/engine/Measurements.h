#pragma once
// The single-number measurements of each analysed block: tone levels at the
// generator frequencies, the bin nearest a tone, and the pulse spacing.
//
// Slots are 1 (generator) and 2 (recording device). CalcToneLevels runs on
// the tick, the rest on the UI thread; callers off the tick hold the engine
// lock while they read the tick's data.

#include "engine/SignalParts.h"

namespace brevanto {

// Level in dB of an amplitude in sample units: about 0 dB at full scale,
// floored at LevelFloor. Shared by the tone levels, the plots and CSV.
float LevelDb(float amplitude);

// Amplitude and dB of the slot's block at the generator frequencies, freqL
// on the left channel and freqR on the right.
void CalcToneLevels(SlotAnalysis& a, int slot, float freqL, float freqR);

// The amplitude of one channel's block at `freq`, floored, as
// CalcToneLevels finds it: for a block measured after the generator has
// moved on. On any thread.
float ToneAmplitudeAt(const Block& block, float freq);

// The frequency of bin k: k x BinWidthHz, in single precision.
float BinFrequency(int k);

// The bin among 0..SpectrumBinsConst nearest to `freq`, where the plots mark
// a generator tone; of two equally near bins the lower. -1 when none lies
// within 20000 Hz (and for NaN).
int NearestBin(float freq);

// The two pulses of a block: where its left and right channel peak, and
// their spacing in ms, folded towards 20 ms.
struct PulseDelay {
  int32_t PulsePeakL = 0, PulsePeakR = 0;
  float PulseDelayMs = 0;
};

// The pulses of the recording device's block, its two channels.
PulseDelay MeasurePulseDelay(const Block& left, const Block& right);

}  // namespace brevanto
