#include "engine/Generator.h"

#include <bit>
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
// The arguments of a block run to thousands of radians, where the library's
// extended sine takes its slow general reduction; so the argument is
// reduced here, and the sample is taken from the double sine, whose scaled
// error stays below 1e-11, unless the value lies within 1e-9 of a rounding
// boundary, where the extended sine decides.
int16_t SineSample(long double x) {
  if (!std::isfinite(x) || std::fabs(x) > 1e9L) return RoundSample(std::sin(x) * FullScale);
  const QuarterTurns q = ReduceToQuarterTurns(x);
  const double fast = SinOfReduced(q, static_cast<double>(q.Rest)) * FullScale;
  if (std::fabs(fast - std::floor(fast) - 0.5) > 1e-9) return static_cast<int16_t>(std::lrint(fast));
  return RoundSample(SinOfReduced(q, q.Rest) * FullScale);
}

// The vectorised sine below works on four lanes of doubles: one AVX
// register, or two SSE2 registers where the CPU has no AVX2.
using Lanes = double __attribute__((vector_size(32)));
using LaneBits = long long __attribute__((vector_size(32)));
constexpr int LaneCount = 4;
constexpr int PaddedFrames = (BlockFramesConst + LaneCount - 1) / LaneCount * LaneCount;

// Adding and subtracting 1.5 x 2^52 rounds a double of magnitude below 2^51
// to an integer, halves to even, and leaves that integer in the low bits.
constexpr double RoundingShift = 0x1.8p52;
// The fast path reduces by quarter turns split in three parts (the first
// two with 33 significant bits), exact for up to 2^20 quarter turns.
constexpr double FastArgumentLimit = 1e5;
constexpr long long SignBit = 1LL << 63;

// round(sin(x0 + step x i) x 32767) for i = 0 .. PaddedFrames-1 into every
// second value of `out` (one channel), with |x| kept below
// FastArgumentLimit by the caller. The scaled sine is good to about 1e-16
// relative on top of the argument's own rounding; returns whether any value
// lay within `doubt` of a rounding boundary, where it may round wrongly.
[[gnu::always_inline]] inline bool SineSamplesKernel(double x0, double step, double doubt, int16_t* out) {
  constexpr double TwoOverPi = 0.636619772367581343076;
  constexpr double QuarterA = 1.57079632673412561417e+00;
  constexpr double QuarterB = 6.07710050630396597660e-11;
  constexpr double QuarterC = 2.02226624871116645580e-21;
  // Minimax polynomials of sin and cos on [-pi/4, pi/4].
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03, S3 = -1.98412698298579493134e-04,
                   S4 = 2.75573137070700676789e-06, S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
                   C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  Lanes index = {0, 1, 2, 3};
  LaneBits doubtful = {};
  for (int i = 0; i < PaddedFrames; i += LaneCount, index += LaneCount) {
    const Lanes x = x0 + step * index;
    const Lanes shifted = x * TwoOverPi + RoundingShift;
    const Lanes q = shifted - RoundingShift;
    const Lanes r = ((x - q * QuarterA) - q * QuarterB) - q * QuarterC;
    const Lanes z = r * r;
    const Lanes sine = r + z * r * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
    const Lanes cosine = 1.0 - 0.5 * z + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const LaneBits quarter = __builtin_bit_cast(LaneBits, shifted) & 3;
    const LaneBits odd = (quarter & 1) != 0;  // all ones where the cosine is wanted
    LaneBits bits = (__builtin_bit_cast(LaneBits, cosine) & odd) | (__builtin_bit_cast(LaneBits, sine) & ~odd);
    bits ^= (quarter & 2) << 62;  // the sign bit flips in quarter turns 2 and 3
    const Lanes value = __builtin_bit_cast(Lanes, bits) * FullScale;
    const Lanes sample = value + RoundingShift;
    const LaneBits off = __builtin_bit_cast(LaneBits, value - (sample - RoundingShift)) & ~SignBit;
    doubtful |= 0.5 - __builtin_bit_cast(Lanes, off) < doubt;
    const LaneBits whole = __builtin_bit_cast(LaneBits, sample);
    for (int k = 0; k < LaneCount && i + k < BlockFramesConst; ++k) out[2 * (i + k)] = static_cast<int16_t>(whole[k]);
  }
  for (int k = 0; k < LaneCount; ++k)
    if (doubtful[k]) return true;
  return false;
}

// The kernel built for AVX2, whose registers hold all four lanes, and for
// any x86-64; chosen once by what the CPU has.
[[gnu::target("avx2")]] bool SineSamplesAvx2(double x0, double step, double doubt, int16_t* out) {
  return SineSamplesKernel(x0, step, doubt, out);
}
bool SineSamplesBaseline(double x0, double step, double doubt, int16_t* out) {
  return SineSamplesKernel(x0, step, doubt, out);
}
bool FastSineSamples(double x0, double step, double doubt, int16_t* out) {
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  return hasAvx2 ? SineSamplesAvx2(x0, step, doubt, out) : SineSamplesBaseline(x0, step, doubt, out);
}

// One channel of a sine block: every LSB as the extended sine of the full
// argument rounds it. A block with a fast value near a rounding boundary is
// checked sample by sample, where the exact sample decides.
void SineChannel(int16_t* out, float freq, double phase, int32_t sampleRate) {
  const double step = static_cast<double>(2.0L * PiL * freq / sampleRate);
  const double reach = std::fabs(phase) + std::fabs(step) * BlockFramesConst;
  auto exact = [&](int i) { return SineSample(2.0L * i * PiL * freq / sampleRate + phase); };
  if (!(reach < FastArgumentLimit)) {
    for (int i = 0; i < BlockFramesConst; ++i) out[2 * i] = exact(i);
    return;
  }
  // Each argument carries a few roundings of its magnitude; the polynomials
  // add about 1e-16. Scaled to LSBs, with a wide margin.
  const double doubt = FullScale * (reach * 1e-15 + 1e-14);
  if (!FastSineSamples(phase, step, doubt, out)) return;
  // Rare: a second approximation within `doubt` of the truth finds the
  // doubtful values, which lie within 3 x doubt of a boundary by it.
  for (int i = 0; i < BlockFramesConst; ++i) {
    const double value = std::sin(phase + step * i) * FullScale;
    if (std::fabs(std::fabs(value - std::nearbyint(value)) - 0.5) < 3 * doubt) out[2 * i] = exact(i);
  }
}

}  // namespace

double NextBlockPhase(double phase, float freq, int32_t sampleRate) {
  const long double cycles = static_cast<long double>(BlockFramesConst) * freq / sampleRate;
  const long double next = std::fmod(phase + (cycles - std::trunc(cycles)) * 2 * PiL, 2 * PiL);
  const double reduced = static_cast<double>(next < 0 ? next + 2 * PiL : next);
  // Just below a whole turn, the double may round up to it.
  return reduced < 2 * std::numbers::pi ? reduced : 0.0;
}

void GenerateSine(GeneratorState& g, int b) {
  // The frequencies are read once: the settings only change under the
  // engine lock, which the generator holds for the whole block.
  int16_t* out = GeneratorBlock(g, b);
  SineChannel(out, g.FreqL, g.PhaseL, SampleRateHz);
  SineChannel(out + 1, g.FreqR, g.PhaseR, SampleRateHz);
  g.PhaseL = NextBlockPhase(g.PhaseL, g.FreqL, SampleRateHz);
  g.PhaseR = NextBlockPhase(g.PhaseR, g.FreqR, SampleRateHz);
}

void GenerateNoise(GeneratorState& g, int b) {
  std::uniform_int_distribution<int> draw(0, 65533);
  int16_t* out = GeneratorBlock(g, b);
  for (int i = 0; i < BlockFramesConst; ++i) {
    out[2 * i] = static_cast<int16_t>(draw(g.NoiseRng) - FullScale);
    out[2 * i + 1] = static_cast<int16_t>(draw(g.NoiseRng) - FullScale);
  }
}

void GeneratePulses(GeneratorState& g, int b) {
  const int leftFrom = g.PulseShift + LeftPulseStart, leftTo = leftFrom + g.PulseWidthL;
  const int rightFrom = g.PulseShift + RightPulseStart, rightTo = rightFrom + g.PulseWidthR;
  int16_t* out = GeneratorBlock(g, b);
  for (int i = 0; i < BlockFramesConst; ++i) {
    out[2 * i] = (i >= leftFrom && i < leftTo) ? FullScale : 0;
    out[2 * i + 1] = (i >= rightFrom && i < rightTo) ? FullScale : 0;
  }
}

void FillGeneratorBlock(GeneratorState& g, int b) {
  switch (g.Mode()) {
    case GeneratorMode::Sine:
      GenerateSine(g, b);
      break;
    case GeneratorMode::Noise:
      GenerateNoise(g, b);
      break;
    case GeneratorMode::Pulses:
      GeneratePulses(g, b);
      break;
    case GeneratorMode::None:
      break;
  }
}

}  // namespace brevanto
