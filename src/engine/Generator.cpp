#include "engine/Generator.h"

#include <cmath>
#include <numbers>
#include <random>

#include "engine/Blocks.h"

namespace brevanto {

namespace {

constexpr long double PiL = std::numbers::pi_v<long double>;
constexpr int16_t FullScale = 32767;
constexpr int LeftPulseStart = 441;    // 10 ms into the block
constexpr int RightPulseStart = 1323;  // 30 ms into the block

// Rounds half to even (the default rounding mode) in extended precision.
int16_t RoundSample(long double v) { return static_cast<int16_t>(std::lrint(v)); }

// x = quarters x pi/2 + r with |r| <= pi/4, in extended precision. A
// quarter turn is QuarterHigh + QuarterLow, where QuarterHigh has 32
// significant bits, so quarters x QuarterHigh is exact for any |x| < 1e9.
struct QuarterTurns {
  long long Quarters;
  long double Rest;
};

QuarterTurns ReduceToQuarterTurns(long double x) {
  constexpr long double QuarterHigh = 0xc90fdaa2p-31L;
  constexpr long double QuarterLow = 6.077100506506192601475144209858469968755e-11L;
  constexpr long double TwoOverPi = 0.6366197723675813430755350534900574481378L;
  const long long quarters = std::llrint(x * TwoOverPi);  // nearbyint saves the FP state: slow
  const long double k = static_cast<long double>(quarters);
  return {quarters, (x - k * QuarterHigh) - k * QuarterLow};
}

template <typename Real>
Real SinOfReduced(const QuarterTurns& q, Real r) {
  switch (q.Quarters & 3) {
    case 0:
      return std::sin(r);
    case 1:
      return std::cos(r);
    case 2:
      return -std::sin(r);
    default:
      return -std::cos(r);
  }
}

// round(sin(x) x 32767) as extended precision gives it, halves to even.
// The arguments of a block run to hundreds of radians (more as the phase
// grows), where the library's extended sine takes its slow general
// reduction; so the argument is reduced here, and the sample is taken from
// the double sine, whose scaled error stays below 1e-11, unless the value
// lies within 1e-9 of a rounding boundary, where the extended sine decides.
int16_t SineSample(long double x) {
  if (!std::isfinite(x) || std::fabs(x) > 1e9L) return RoundSample(std::sin(x) * FullScale);
  const QuarterTurns q = ReduceToQuarterTurns(x);
  const double fast = SinOfReduced(q, static_cast<double>(q.Rest)) * FullScale;
  if (std::fabs(fast - std::floor(fast) - 0.5) > 1e-9) return static_cast<int16_t>(std::lrint(fast));
  return RoundSample(SinOfReduced(q, q.Rest) * FullScale);
}

// The fractional part of one block's worth of cycles, as a phase step.
float AdvancePhase(float phase, float freq, int32_t sampleRate) {
  const long double cycles = static_cast<long double>(BlockFramesConst) * freq / sampleRate;
  return static_cast<float>(phase + (cycles - std::trunc(cycles)) * 2 * PiL);
}

}  // namespace

void GenerateSine(SignalState& s, int b) {
  int16_t* out = GeneratorBlock(s, b);
  for (int i = 0; i < BlockFramesConst; ++i) {
    // The frequencies are read afresh for every frame, so a change made
    // during a block takes effect from that frame on.
    out[2 * i] = SineSample(2.0L * i * PiL * s.FreqL / s.SampleRate + s.PhaseL);
    out[2 * i + 1] = SineSample(2.0L * i * PiL * s.FreqR / s.SampleRate + s.PhaseR);
  }
  s.PhaseL = AdvancePhase(s.PhaseL, s.FreqL, s.SampleRate);
  s.PhaseR = AdvancePhase(s.PhaseR, s.FreqR, s.SampleRate);
}

void GenerateNoise(SignalState& s, int b) {
  std::uniform_int_distribution<int> draw(0, 65533);
  int16_t* out = GeneratorBlock(s, b);
  for (int i = 0; i < BlockFramesConst; ++i) {
    out[2 * i] = static_cast<int16_t>(draw(s.NoiseRng) - FullScale);
    out[2 * i + 1] = static_cast<int16_t>(draw(s.NoiseRng) - FullScale);
  }
}

void GeneratePulses(SignalState& s, int b) {
  const int leftFrom = s.PulseShift + LeftPulseStart, leftTo = leftFrom + s.PulseWidthL;
  const int rightFrom = s.PulseShift + RightPulseStart, rightTo = rightFrom + s.PulseWidthR;
  int16_t* out = GeneratorBlock(s, b);
  for (int i = 0; i < BlockFramesConst; ++i) {
    out[2 * i] = (i >= leftFrom && i < leftTo) ? FullScale : 0;
    out[2 * i + 1] = (i >= rightFrom && i < rightTo) ? FullScale : 0;
  }
}

void FillGeneratorBlock(SignalState& s, int b) {
  switch (s.Mode()) {
    case GeneratorMode::Sine:
      GenerateSine(s, b);
      break;
    case GeneratorMode::Noise:
      GenerateNoise(s, b);
      break;
    case GeneratorMode::Pulses:
      GeneratePulses(s, b);
      break;
    case GeneratorMode::None:
      break;
  }
}

void GenerateBlock(SignalState& s, int b) {
  FillGeneratorBlock(s, b);
  CopyToAnalysis(s, 1, GeneratorBlock(s, b));
}

}  // namespace brevanto
