#include "engine/Measurements.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

namespace brevanto {

namespace {

constexpr long double PiL = std::numbers::pi_v<long double>;
constexpr double NearestBinLimitHz = 20000;
constexpr int PulseGuardSamples = 441;  // 10 ms either side of the left peak
constexpr float PulsePeriodMs = 100;

// The tone's phase at position n of a block.
long double ToneTheta(float freq, int n) { return 0.1L * freq * 2 * PiL * n / BlockFramesConst; }

// Positions between two whose cos and sin are evaluated directly.
constexpr int BasisStretch = 64;

// cos and sin of the tone's phase at every position of a block, in extended
// precision; immutable once filled. An extended cos and sin take about
// 0.3 us (a block's worth 1.3 ms, more than the tick's own work), so only
// the first position of each stretch is evaluated directly; the rest
// turn it by their offset from it, whose sines are evaluated once for all
// stretches along the line through the phase of position 1, and then by
// the little (about 1e-15) that their phase lies off that line. Each value
// stays within a few units of the last place of the direct one, far below
// what the single-precision sums of ToneAmplitude can hold.
struct ToneBasis {
  uint32_t FreqBits = 0;
  std::vector<long double> Cos = std::vector<long double>(BlockFramesConst);
  std::vector<long double> Sin = std::vector<long double>(BlockFramesConst);

  explicit ToneBasis(float freq) : FreqBits(std::bit_cast<uint32_t>(freq)) {
    const long double step = ToneTheta(freq, 1);
    std::array<long double, BasisStretch> turnCos{}, turnSin{};
    for (int i = 0; i < BasisStretch; ++i) {
      turnCos[i] = std::cos(step * i);
      turnSin[i] = std::sin(step * i);
    }
    for (int first = 0; first < BlockFramesConst; first += BasisStretch) {
      const long double from = ToneTheta(freq, first);
      const long double c0 = std::cos(from), s0 = std::sin(from);
      Cos[first] = c0;
      Sin[first] = s0;
      for (int i = 1; i < BasisStretch && first + i < BlockFramesConst; ++i) {
        const long double off = (ToneTheta(freq, first + i) - from) - step * i;
        const long double c = c0 * turnCos[i] - s0 * turnSin[i];
        const long double s = s0 * turnCos[i] + c0 * turnSin[i];
        Cos[first + i] = c - off * s;
        Sin[first + i] = s + off * c;
      }
    }
  }
};

// Frequencies change seldom, and a basis still takes as long as a block's
// tone levels, so the latest ones are kept for every thread: a sweep's tone
// is measured by the tick as it plays and again by the UI thread once its
// block has come back through the loop, up to a few tones later. The lock is held only to find or add
// a basis, never while one is filled or read.
class KeptBases {
 public:
  std::shared_ptr<const ToneBasis> For(float freq) {
    const uint32_t bits = std::bit_cast<uint32_t>(freq);
    if (auto found = Find(bits)) return found;
    auto filled = std::make_shared<const ToneBasis>(freq);
    std::lock_guard<std::mutex> guard(mutex_);
    // Another thread may have filled it meanwhile; the first one stays.
    for (const auto& b : kept_) {
      if (b && b->FreqBits == bits) return b;
    }
    kept_[next_] = filled;
    next_ = (next_ + 1) % kept_.size();
    return filled;
  }

 private:
  std::shared_ptr<const ToneBasis> Find(uint32_t bits) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& b : kept_) {
      if (b && b->FreqBits == bits) return b;
    }
    return nullptr;
  }

  std::mutex mutex_;
  // Both channels' tones, and a sweep's tones on their way through a loop
  // several steps long.
  std::array<std::shared_ptr<const ToneBasis>, 8> kept_;
  size_t next_ = 0;
};

std::shared_ptr<const ToneBasis> BasisFor(float freq) {
  static KeptBases kept;
  return kept.For(freq);
}

// The block's component at the basis frequency: a single DFT term summed in
// single precision from terms computed in extended precision.
struct ToneSums {
  float C = 0, S = 0;
  void Add(const ToneBasis& basis, const Block& x, int n) {
    C = static_cast<float>(C + basis.Cos[n] * x[n] * 2 / BlockFramesConst);
    S = static_cast<float>(S + basis.Sin[n] * x[n] * 2 / BlockFramesConst);
  }
  float Amplitude() const { return std::sqrt(C * C + S * S); }
};

float ToneAmplitude(const Block& x, const ToneBasis& basis) {
  ToneSums sums;
  for (int n = 0; n < BlockFramesConst; ++n) sums.Add(basis, x, n);
  return sums.Amplitude();
}

// Both channels' components in one pass, each summed exactly as
// ToneAmplitude sums it. Each sum waits on its previous term's rounding,
// so the four sums side by side take little longer than two.
std::pair<float, float> ToneAmplitudes(const Block& left, const ToneBasis& basisL, const Block& right,
                                       const ToneBasis& basisR) {
  ToneSums l, r;
  for (int n = 0; n < BlockFramesConst; ++n) {
    l.Add(basisL, left, n);
    r.Add(basisR, right, n);
  }
  return {l.Amplitude(), r.Amplitude()};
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
  const auto [left, right] = ToneAmplitudes(a.AnalysisL[slot], *BasisFor(freqL), a.AnalysisR[slot], *BasisFor(freqR));
  a.ToneAmpL[slot] = FlooredAmplitude(left);
  a.ToneAmpR[slot] = FlooredAmplitude(right);
  a.ToneDbL[slot] = LevelDb(a.ToneAmpL[slot]);
  a.ToneDbR[slot] = LevelDb(a.ToneAmpR[slot]);
}

float ToneAmplitudeAt(const Block& block, float freq) {
  return FlooredAmplitude(ToneAmplitude(block, *BasisFor(freq)));
}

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
