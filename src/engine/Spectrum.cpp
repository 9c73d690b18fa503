#include "engine/Spectrum.h"

#include <algorithm>

#include "engine/FastTransform.h"

namespace brevanto {

namespace {

// Running mean over n spectra: ((n - 1) a + x) / n.
void FoldIntoAverage(const SpectrumRow& spectrum, uint32_t n, int lastBin, SpectrumRow& average) {
  const double before = n - 1;
  for (int b = 0; b <= lastBin; ++b) {
    average[b] = static_cast<float>((before * average[b] + spectrum[b]) / n);
  }
}

// AvgCount is the total shown to the user; each slot's mean runs on its own
// count, so a slot whose first spectrum arrives after the other slot's is
// not diluted by spectra it never saw.
void FoldIntoAverages(SignalState& s, int slot) {
  ++s.AvgCount;
  const uint32_t n = ++s.AvgSlotCount[slot];
  const int row = 2 * (slot - 1);
  FoldIntoAverage(s.SpecL[slot], n, s.SpectrumBins, s.AvgSpectra[row]);
  FoldIntoAverage(s.SpecR[slot], n, s.SpectrumBins, s.AvgSpectra[row + 1]);
}

}  // namespace

void CalcSpectrum(SignalState& s, int slot) {
  MagnitudeSpectra(s.AnalysisL[slot], s.AnalysisR[slot], s.SpectrumBins, s.SpecL[slot].data(), s.SpecR[slot].data());
  if (s.AveragingOn) FoldIntoAverages(s, slot);
}

void StartAveraging(SignalState& s) {
  s.AvgCount = 0;
  s.AvgSlotCount = {};
  for (SpectrumRow& row : s.AvgSpectra) std::fill_n(row.begin(), s.SpectrumBins + 1, 0.0f);
  s.AveragingOn = true;
}

void StopAveraging(SignalState& s) { s.AveragingOn = false; }

}  // namespace brevanto
