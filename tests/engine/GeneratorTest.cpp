/*
 * Checks GenerateBlock against closed-form expectations: sine samples against the ideal sine of
 * their frame, pulses at fixed frames, noise against a replay of the state's own random engine,
 * and the no-mode case. Each test builds a default state, sets frequencies, phases, widths or the
 * mode, generates into one half of GenBuffer and reads the interleaved samples back through
 * LeftValue and RightValue. Sine tests also check that the stored phase carries from one block to
 * the next, so that consecutive blocks join without a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "EngineFixtures.h"
#include "engine/Generator.h"
#include "engine/Tick.h"

namespace brevanto {
namespace {

using test::DefaultState;

// GenBuffer holds two blocks of interleaved stereo one after the other. Block b starts at b ×
// 8820, and frame i's left sample sits at 2i with its right sample at 2i + 1. For example, block
// 1, frame 3 left is index 8826.
int16_t LeftValue(const SignalState& s, int b, int i) { return s.GenBuffer[b * BlockSamplesConst + 2 * i]; }
int16_t RightValue(const SignalState& s, int b, int i) { return s.GenBuffer[b * BlockSamplesConst + 2 * i + 1]; }

TEST(Generator, SineAt441HzContinuesAcrossBlocks) {
  auto s = DefaultState();
  s->FreqL = s->FreqR = 441;
  for (int block = 0; block < 3; ++block) {
    // Alternates buffer halves 0, 1, 0 while the expected frame count runs on, so any phase not
    // carried between blocks shows up as a mismatch.
    GenerateBlock(*s, block % 2);
    for (int i = 0; i < BlockFramesConst; ++i) {
      const long frame = block * BlockFramesConst + i;
      const double expected = std::sin(2 * std::numbers::pi * 441 * frame / SampleRateHz) * 32767;
      ASSERT_NEAR(LeftValue(*s, block % 2, i), expected, 1.0) << "block " << block << " frame " << i;
      // The generated block must also reach analysis slot 1 sample for sample.
      ASSERT_EQ(s->AnalysisL[1][i], LeftValue(*s, block % 2, i));
      ASSERT_EQ(s->AnalysisR[1][i], RightValue(*s, block % 2, i));
    }
  }
  // frac(4410 x 441 / 44100) = 0.1 of a cycle per block.
  EXPECT_FLOAT_EQ(s->PhaseL, static_cast<float>(3 * 0.2 * std::numbers::pi));
}

// 10^6 blocks of 997 Hz (99.7 cycles a block): every sample of the blocks
// at 10^5 s is still the ideal sine of its frame to the LSB, so block
// boundaries join without a click however long the generator runs.
TEST(Generator, SineStaysOnTheIdealPhaseAfterADayOfBlocks) {
  constexpr long long Blocks = 1000000;
  auto s = DefaultState();
  s->FreqL = 997;
  // Only the stored phase is advanced, once per block, for a million blocks. It must stay reduced
  // to [0, 2π) or the float would lose its precision.
  for (long long n = 0; n < Blocks; ++n) s->PhaseL = NextBlockPhase(s->PhaseL, s->FreqL, SampleRateHz);
  ASSERT_GE(s->PhaseL, 0);
  ASSERT_LT(s->PhaseL, 2 * std::numbers::pi);
  for (long long block = Blocks; block < Blocks + 2; ++block) {
    GenerateBlock(*s, 0);
    for (int i = 0; i < BlockFramesConst; ++i) {
      const long long frame = block * BlockFramesConst + i;
      // The ideal phase comes from exact integers: frame × 997 mod 44100 is the position within
      // the cycle in 44100ths. For example, frame 4410 gives 4396770 mod 44100 = 30870, which is
      // 0.7 of a cycle.
      const double cycles = static_cast<double>(frame * 997 % SampleRateHz) / SampleRateHz;
      const double ideal = std::sin(2 * std::numbers::pi * cycles) * 32767;
      // Half an LSB plus a hair means each sample must be the nearest integer to the ideal value.
      ASSERT_LE(std::fabs(LeftValue(*s, 0, i) - ideal), 0.5 + 1e-6) << "block " << block << " frame " << i;
    }
  }
}

// The generator reduces its arguments itself for speed; every sample must
// still round exactly as the library's extended sine of the full argument.
TEST(Generator, SineMatchesTheExtendedSineOfTheFullArgument) {
  // Pairs of frequency in Hz and starting phase in radians, covering negative frequencies, phases
  // far past 2π and 22050 Hz.
  std::vector<std::pair<float, double>> settings{{1000, 0},      {19999, 3.5}, {441, 123456.7},
                                                 {-2500, -7.25}, {0.5f, 1e6},  {22050, 6.283185307179586}};
  // Frame 0 on a rounding boundary, where the fast sine cannot decide.
  settings.push_back({1000, std::asin(1000.5 / 32767)});
  // Both phases put sin × 32767 on a .5 boundary at frame 0: +1000.5 for the first, and −20000.5
  // just past π for the second.
  settings.push_back({-3000, std::numbers::pi + std::asin(20000.5 / 32767)});
  // And a spread of the frequencies and running phases of everyday use.
  std::mt19937 pick(17);
  for (int n = 0; n < 48; ++n) {
    const float freq = std::uniform_real_distribution<float>(-22050, 22050)(pick);
    settings.push_back({n % 2 ? std::round(freq) : freq, std::uniform_real_distribution<double>(0, 6.3)(pick)});
  }
  for (const auto& [freq, phase] : settings) {
    auto s = DefaultState();
    s->FreqL = freq;
    s->PhaseL = phase;
    GenerateBlock(*s, 0);
    for (int i = 0; i < BlockFramesConst; ++i) {
      // The reference argument 2π·i·f/44100 + phase is computed in long double and rounded with
      // lrint, exactly as the samples must round.
      const long double x = 2.0L * i * std::numbers::pi_v<long double> * freq / 44100 + phase;
      ASSERT_EQ(LeftValue(*s, 0, i), std::lrint(std::sin(x) * 32767)) << freq << " Hz, frame " << i;
    }
  }
}

TEST(Generator, SineEdgeFrequencies) {
  auto s = DefaultState();
  s->FreqL = 0;
  s->PhaseL = 1.0f;
  s->FreqR = 22050;  // the argument is i x pi: every value rounds to 0
  GenerateBlock(*s, 1);
  // At 0 Hz every left sample repeats the rounded sin(1.0) × 32767, and the phase must stay
  // exactly 1.0.
  const int16_t constant = static_cast<int16_t>(std::lrint(std::sin(1.0) * 32767));
  for (int i = 0; i < BlockFramesConst; ++i) {
    ASSERT_EQ(LeftValue(*s, 1, i), constant) << i;
    ASSERT_EQ(RightValue(*s, 1, i), 0) << i;
  }
  EXPECT_EQ(s->PhaseL, 1.0f);
}

// One pulse layout: the shift, the two widths, and the half-open frame ranges where each channel
// must read 32767. Every other frame must read 0.
struct PulseCase {
  int Shift, WidthL, WidthR;
  int LeftFrom, LeftTo, RightFrom, RightTo;  // half-open ranges of 32767
};

TEST(Generator, PulsesSitAtTheirFrames) {
  // Row 1: with shift 0 and width 1, left is high only at 441 and right only at 1323, 882 frames
  // apart. A shift of 2205 moves both to 2646 and 3528, and width 20 widens each to 20 frames.
  // Shift 100 with widths 3 and 7 gives 541–543 and 1423–1429.
  const PulseCase cases[] = {
      {0, 1, 1, 441, 442, 1323, 1324},
      {2205, 20, 20, 2646, 2666, 3528, 3548},
      {100, 3, 7, 541, 544, 1423, 1430},
  };
  for (const PulseCase& c : cases) {
    auto s = DefaultState();
    SetGeneratorMode(*s, GeneratorMode::Pulses);
    s->PulseShift = c.Shift;
    s->PulseWidthL = c.WidthL;
    s->PulseWidthR = c.WidthR;
    GenerateBlock(*s, 1);
    for (int i = 0; i < BlockFramesConst; ++i) {
      const bool inLeft = i >= c.LeftFrom && i < c.LeftTo, inRight = i >= c.RightFrom && i < c.RightTo;
      ASSERT_EQ(LeftValue(*s, 1, i), inLeft ? 32767 : 0) << "shift " << c.Shift << " frame " << i;
      ASSERT_EQ(RightValue(*s, 1, i), inRight ? 32767 : 0) << "shift " << c.Shift << " frame " << i;
    }
  }
}

TEST(Generator, NoiseDrawsLeftBeforeRightWithinRange) {
  auto s = DefaultState();
  SetGeneratorMode(*s, GeneratorMode::Noise);
  // Copying the engine before generating lets the same distribution replay every draw. Subtracting
  // 32767 maps 0..65533 onto −32767..32766.
  std::mt19937 replay = s->NoiseRng;
  std::uniform_int_distribution<int> draw(0, 65533);
  int lowest = 0, highest = 0;
  for (int block = 0; block < 20; ++block) {
    GenerateBlock(*s, 0);
    for (int i = 0; i < BlockFramesConst; ++i) {
      // Left is drawn before right within each frame, so these asserts must follow that order.
      ASSERT_EQ(LeftValue(*s, 0, i), draw(replay) - 32767);
      ASSERT_EQ(RightValue(*s, 0, i), draw(replay) - 32767);
      lowest = std::min({lowest, int{LeftValue(*s, 0, i)}, int{RightValue(*s, 0, i)}});
      highest = std::max({highest, int{LeftValue(*s, 0, i)}, int{RightValue(*s, 0, i)}});
    }
  }
  EXPECT_GE(lowest, -32767);
  EXPECT_LE(highest, 32766);
}

TEST(Generator, NoModeKeepsTheBlockAndCopiesIt) {
  auto s = DefaultState();
  SetGeneratorMode(*s, GeneratorMode::None);
  // Block 1 is filled with 0, 1, 2, … as interleaved samples. With no mode it must stay untouched
  // and still be split into slot 1, so frame i reads 2i on the left and 2i + 1 on the right.
  for (int i = 0; i < BlockSamplesConst; ++i) s->GenBuffer[BlockSamplesConst + i] = static_cast<int16_t>(i);
  GenerateBlock(*s, 1);
  for (int i = 0; i < BlockFramesConst; ++i) {
    ASSERT_EQ(s->GenBuffer[BlockSamplesConst + 2 * i], 2 * i);
    ASSERT_EQ(s->AnalysisL[1][i], 2 * i);
    ASSERT_EQ(s->AnalysisR[1][i], 2 * i + 1);
  }
}

}  // namespace
}  // namespace brevanto
