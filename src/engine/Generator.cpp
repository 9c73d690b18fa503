#include <cmath>
#include <numbers>
#include <random>

#include "engine/processing.h"

namespace brevanto {

namespace {

constexpr long double PiL = std::numbers::pi_v<long double>;
constexpr int16_t FullScale = 32767;
constexpr int LeftPulseStart = 441;    // 10 ms into the block
constexpr int RightPulseStart = 1323;  // 30 ms into the block

int16_t* BlockStart(SignalState& s, int b) { return s.GenBuffer.data() + b * BlockSamplesConst; }

// Rounds half to even (the default rounding mode) in extended precision.
int16_t RoundSample(long double v) { return static_cast<int16_t>(std::lrint(v)); }

// The fractional part of one block's worth of cycles, as a phase step.
float AdvancePhase(float phase, float freq, int32_t sampleRate) {
  const long double cycles = static_cast<long double>(BlockFramesConst) * freq / sampleRate;
  return static_cast<float>(phase + (cycles - std::trunc(cycles)) * 2 * PiL);
}

}  // namespace

void GenerateSine(SignalState& s, int b) {
  int16_t* out = BlockStart(s, b);
  for (int i = 0; i < BlockFramesConst; ++i) {
    // The frequencies are read afresh for every frame, so a change made
    // during a block takes effect from that frame on.
    out[2 * i] = RoundSample(std::sin(2.0L * i * PiL * s.FreqL / s.SampleRate + s.PhaseL) * FullScale);
    out[2 * i + 1] =
        RoundSample(std::sin(2.0L * i * PiL * s.FreqR / s.SampleRate + s.PhaseR) * FullScale);
  }
  s.PhaseL = AdvancePhase(s.PhaseL, s.FreqL, s.SampleRate);
  s.PhaseR = AdvancePhase(s.PhaseR, s.FreqR, s.SampleRate);
}

void GenerateNoise(SignalState& s, int b) {
  std::uniform_int_distribution<int> draw(0, 65533);
  int16_t* out = BlockStart(s, b);
  for (int i = 0; i < BlockFramesConst; ++i) {
    out[2 * i] = static_cast<int16_t>(draw(s.NoiseRng) - FullScale);
    out[2 * i + 1] = static_cast<int16_t>(draw(s.NoiseRng) - FullScale);
  }
}

void GeneratePulses(SignalState& s, int b) {
  const int leftFrom = s.PulseShift + LeftPulseStart, leftTo = leftFrom + s.PulseWidthL;
  const int rightFrom = s.PulseShift + RightPulseStart, rightTo = rightFrom + s.PulseWidthR;
  int16_t* out = BlockStart(s, b);
  for (int i = 0; i < BlockFramesConst; ++i) {
    out[2 * i] = (i >= leftFrom && i < leftTo) ? FullScale : 0;
    out[2 * i + 1] = (i >= rightFrom && i < rightTo) ? FullScale : 0;
  }
}

void GenerateBlock(SignalState& s, int b) {
  if (s.SineMode) GenerateSine(s, b);
  if (s.NoiseMode) GenerateNoise(s, b);
  if (s.PulseMode) GeneratePulses(s, b);
  const int16_t* block = BlockStart(s, b);
  for (int i = 0; i < BlockFramesConst; ++i) {
    s.AnalysisL[1][i] = block[2 * i];
    s.AnalysisR[1][i] = block[2 * i + 1];
  }
}

}  // namespace brevanto
