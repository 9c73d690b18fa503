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
void FoldIntoAverages(SlotAnalysis& a, int slot) {
  ++a.AvgCount;
  const uint32_t n = ++a.AvgSlotCount[slot];
  const int row = 2 * (slot - 1);
  FoldIntoAverage(a.SpecL[slot], n, SpectrumBinsConst, a.AvgSpectra[row]);
  FoldIntoAverage(a.SpecR[slot], n, SpectrumBinsConst, a.AvgSpectra[row + 1]);
}

}  // namespace

void CalcSpectrum(SlotAnalysis& a, int slot) {
  MagnitudeSpectra(a.AnalysisL[slot], a.AnalysisR[slot], SpectrumBinsConst, a.SpecL[slot].data(), a.SpecR[slot].data());
  if (a.AveragingOn) FoldIntoAverages(a, slot);
}

void StartAveraging(SlotAnalysis& a) {
  a.AvgCount = 0;
  a.AvgSlotCount = {};
  for (SpectrumRow& row : a.AvgSpectra) std::fill_n(row.begin(), SpectrumBinsConst + 1, 0.0f);
  a.AveragingOn = true;
}

void StopAveraging(SlotAnalysis& a) { a.AveragingOn = false; }

}  // namespace brevanto
