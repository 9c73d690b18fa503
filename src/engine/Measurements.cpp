#include "engine/Measurements.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace brevanto {

namespace {

constexpr long double PiL = std::numbers::pi_v<long double>;
constexpr double NearestBinLimitHz = 20000;
constexpr int PulseGuardSamples = 441;  // 10 ms either side of the left peak
constexpr float PulsePeriodMs = 100;

// cos and sin of the tone's phase at every position of a block, in extended
// precision. Frequencies change seldom, and evaluating 17640 extended sines
// per block would take most of a tick, so the last two are kept, per
// thread (the tick's and the UI's never share one).
struct ToneBasis {
  uint32_t FreqBits = 0;
  bool Filled = false;
  std::vector<long double> Cos = std::vector<long double>(BlockFramesConst);
  std::vector<long double> Sin = std::vector<long double>(BlockFramesConst);

  void Fill(float freq) {
    for (int n = 0; n < BlockFramesConst; ++n) {
      const long double theta = 0.1L * freq * 2 * PiL * n / BlockFramesConst;
      Cos[n] = std::cos(theta);
      Sin[n] = std::sin(theta);
    }
    FreqBits = std::bit_cast<uint32_t>(freq);
    Filled = true;
  }
};

const ToneBasis& BasisFor(float freq) {
  thread_local std::array<ToneBasis, 2> kept;
  thread_local int older = 0;
  for (const ToneBasis& b : kept) {
    if (b.Filled && b.FreqBits == std::bit_cast<uint32_t>(freq)) return b;
  }
  ToneBasis& replaced = kept[older];
  older = 1 - older;
  replaced.Fill(freq);
  return replaced;
}

// The block's component at the basis frequency: a single DFT term summed in
// single precision from terms computed in extended precision.
float ToneAmplitude(const Block& x, const ToneBasis& basis) {
  float c = 0, s = 0;
  for (int n = 0; n < BlockFramesConst; ++n) {
    c = static_cast<float>(c + basis.Cos[n] * x[n] * 2 / BlockFramesConst);
    s = static_cast<float>(s + basis.Sin[n] * x[n] * 2 / BlockFramesConst);
  }
  return std::sqrt(c * c + s * s);
}

float FlooredAmplitude(float a) { return a >= LevelFloor ? a : LevelFloor; }

// Position of the first largest magnitude among block[from..to].
void TrackPeak(const Block& block, int from, int to, int& peakMagnitude, int32_t& peakAt) {
  for (int n = from; n <= to; ++n) {
    const int magnitude = std::abs(static_cast<int>(block[n]));
    if (magnitude > peakMagnitude) {
      peakMagnitude = magnitude;
      peakAt = n;
    }
  }
}

}  // namespace

float LevelDb(float amplitude) {
  const double a = FlooredAmplitude(amplitude);
  return static_cast<float>((10.3972 - std::log(a)) / 13.8155 * -120.0);
}

void CalcToneLevels(SlotAnalysis& a, int slot, float freqL, float freqR) {
  a.ToneAmpL[slot] = ToneAmplitudeAt(a.AnalysisL[slot], freqL);
  a.ToneAmpR[slot] = ToneAmplitudeAt(a.AnalysisR[slot], freqR);
  a.ToneDbL[slot] = LevelDb(a.ToneAmpL[slot]);
  a.ToneDbR[slot] = LevelDb(a.ToneAmpR[slot]);
}

float ToneAmplitudeAt(const Block& block, float freq) { return FlooredAmplitude(ToneAmplitude(block, BasisFor(freq))); }

float BinFrequency(int k) { return static_cast<float>(k * BinWidthHz); }

int NearestBin(float freq) {
  double best = NearestBinLimitHz;
  int nearest = -1;
  for (int k = 0; k <= SpectrumBinsConst; ++k) {
    const double d = std::fabs(static_cast<double>(BinFrequency(k)) - freq);
    if (d < best) {
      best = d;
      nearest = k;
    }
  }
  return nearest;
}

PulseDelay MeasurePulseDelay(const Block& left, const Block& right) {
  const int last = BlockFramesConst - 1;
  PulseDelay d;
  int peak = 0;
  TrackPeak(left, 0, last, peak, d.PulsePeakL);
  // The right pulse is searched away from the left one, one running
  // maximum over both stretches.
  peak = 0;
  TrackPeak(right, 0, std::max(d.PulsePeakL - PulseGuardSamples, 0), peak, d.PulsePeakR);
  TrackPeak(right, std::min(d.PulsePeakL + PulseGuardSamples, last), last, peak, d.PulsePeakR);
  d.PulseDelayMs = static_cast<float>(std::abs(d.PulsePeakL - d.PulsePeakR)) * static_cast<float>(MsPerSample);
  // A right peak from the neighbouring pulse period lands far from 20 ms;
  // folding brings it back.
  if (d.PulseDelayMs > 30 || d.PulseDelayMs < 10) d.PulseDelayMs = PulsePeriodMs - d.PulseDelayMs;
  return d;
}

}  // namespace brevanto
