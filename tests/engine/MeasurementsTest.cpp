/*
 * Tests the level measurements: tone amplitude and dB at a given frequency, checked against
 * hand-set cases and against a direct evaluation of every term. It also tests LevelDb's floor, the
 * bin frequency table, and the pulse-delay search over the two channels of analysis slot 2.
 * Fixtures from EngineFixtures build default states and sine, constant or noise blocks; each case
 * loads slot 2 and reads the results back from the state or the returned struct.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "EngineFixtures.h"
#include "engine/Measurements.h"
#include "engine/Spectrum.h"

namespace brevanto {
namespace {

using test::ConstantBlock;
using test::DefaultState;
using test::SineBlock;

struct ToneCase {
  const char* Name;
  float Freq;
  Block Samples;
  float Amplitude, AmplitudeTolerance, Db, DbTolerance;
};

TEST(ToneLevels, MeasureTheGeneratorFrequency) {
  // For 0 Hz, a constant −300 reads as 600. That gives 20·log10(600/32767) ≈ −34.75 dB, within the
  // 0.1 tolerance of −34.8.
  const ToneCase cases[] = {
      {"on frequency", 1000, SineBlock(10000, 1000, 0.3), 10000, 0.5f, -10.31f, 0.01f},
      {"silence", 1000, ConstantBlock(0), LevelFloor, 0, -120.0003f, 0.0001f},
      {"0 Hz: twice the mean", 0, ConstantBlock(-300), 600, 0.1f, -34.8f, 0.1f},
      {"full scale", 20, SineBlock(32767, 20), 32767, 1, -0.0002f, 0.001f},
  };
  for (const ToneCase& c : cases) {
    auto s = DefaultState();
    s->FreqL = s->FreqR = c.Freq;
    s->AnalysisL[2] = c.Samples;
    s->AnalysisR[2] = c.Samples;
    // Both channels hold the same block, so left and right must agree exactly.
    CalcToneLevels(*s, 2, s->FreqL, s->FreqR);
    EXPECT_NEAR(s->ToneAmpL[2], c.Amplitude, c.AmplitudeTolerance) << c.Name;
    EXPECT_NEAR(s->ToneDbL[2], c.Db, c.DbTolerance) << c.Name;
    EXPECT_GE(s->ToneAmpL[2], LevelFloor) << c.Name;
    EXPECT_EQ(s->ToneAmpR[2], s->ToneAmpL[2]) << c.Name;
    EXPECT_EQ(s->ToneDbR[2], s->ToneDbL[2]) << c.Name;
  }
}

// The tone levels as the definition reads: every term's cos and sin of its
// own phase, in extended precision, summed in single precision.
std::vector<float> DirectToneAmplitudes(const std::vector<Block>& blocks, float freq) {
  constexpr long double Pi = std::numbers::pi_v<long double>;
  std::vector<float> c(blocks.size()), s(blocks.size());
  for (int n = 0; n < BlockFramesConst; ++n) {
    // A block is 4410 frames, a tenth of a second, so θ = 2π·0.1·f·n/4410 is the same as
    // 2π·f·n/44100.
    const long double theta = 0.1L * freq * 2 * Pi * n / BlockFramesConst;
    const long double cosine = std::cos(theta), sine = std::sin(theta);
    for (size_t b = 0; b < blocks.size(); ++b) {
      // Each partial sum is rounded to float after every term, so this reference carries
      // single-precision accumulation through all 4410 terms.
      c[b] = static_cast<float>(c[b] + cosine * blocks[b][n] * 2 / BlockFramesConst);
      s[b] = static_cast<float>(s[b] + sine * blocks[b][n] * 2 / BlockFramesConst);
    }
  }
  std::vector<float> amplitudes;
  for (size_t b = 0; b < blocks.size(); ++b)
    amplitudes.push_back(std::max(std::sqrt(c[b] * c[b] + s[b] * s[b]), LevelFloor));
  return amplitudes;
}

// The kept bases are turned from a few directly evaluated phases; the
// levels must come out exactly as evaluating every phase gives them, from
// 10 Hz to 20 kHz (a sweep's stored levels depend on it), at full scale,
// near the floor, off the tone and in noise; one channel alone, and both
// channels together as the tick measures them.
TEST(ToneLevels, MatchTheDirectEvaluationExactly) {
  const Block noise = test::NoiseBlock(7);
  auto s = DefaultState();
  int compared = 0;
  // Each step raises the frequency by about 4.43%, rounded to hundredths, so 10 Hz to 20 kHz takes
  // roughly 175 steps. Four blocks per step clears the 600-comparison check.
  for (float freq = 10; freq <= 20000; freq = std::round(freq * 1.0443f * 100) / 100) {
    // The blocks are full scale on the tone, 3 LSB near the floor, 20000 off the tone, and noise.
    const std::vector<Block> blocks = {SineBlock(32767, freq, 0.4), SineBlock(3, freq, 1.1),
                                       SineBlock(20000, freq * 1.013 + 3), noise};
    const std::vector<float> direct = DirectToneAmplitudes(blocks, freq);
    for (size_t b = 0; b < blocks.size(); ++b) {
      ASSERT_EQ(ToneAmplitudeAt(blocks[b], freq), direct[b]) << freq << " Hz, block " << b;
      // The right channel takes the next block cyclically, so each call pairs different inputs.
      const size_t right = (b + 1) % blocks.size();
      s->AnalysisL[2] = blocks[b];
      s->AnalysisR[2] = blocks[right];
      CalcToneLevels(*s, 2, freq, freq);
      ASSERT_EQ(s->ToneAmpL[2], direct[b]) << freq << " Hz, block " << b << " on the left";
      ASSERT_EQ(s->ToneAmpR[2], direct[right]) << freq << " Hz, block " << right << " on the right";
      ++compared;
    }
  }
  EXPECT_GT(compared, 4 * 150);
}

TEST(ToneLevels, LevelDbFloorsSmallAndInvalidAmplitudes) {
  // 3276.7 is a tenth of full scale, hence −20 dB. Zero, negative and NaN amplitudes all read as
  // the floor.
  EXPECT_NEAR(LevelDb(3276.7f), -20.0f, 0.01f);
  EXPECT_EQ(LevelDb(0), LevelDb(LevelFloor));
  EXPECT_EQ(LevelDb(-5), LevelDb(LevelFloor));
  EXPECT_EQ(LevelDb(std::nanf("")), LevelDb(LevelFloor));
}

TEST(BinTable, StepsBy10Point7666) {
  EXPECT_EQ(BinFrequency(0), 0.0f);
  // Bins are 44100/4096 ≈ 10.7666 Hz apart, so bin 5 is 53.833 Hz.
  EXPECT_EQ(BinFrequency(5), 53.833f);
  EXPECT_EQ(BinFrequency(1858), 20004.34375f);
}

struct PulseCase {
  const char* Name;
  std::vector<std::pair<int, int16_t>> Left, Right;  // position, value
  int PeakL, PeakR;
  float DelayMs;
};

TEST(PulseDelay, FindsBothPeaksAndFoldsTowards20Ms) {
  // A frame is 1/44.1 ms. 882 frames is kept as 20 ms, but 3528 frames (80 ms) reads as 100 − 80.
  // A right peak 200 frames before the left reads as 100 minus that time. A right peak 100 frames
  // after the left is passed over for the smaller one at 1082, and on equal magnitudes the first
  // position wins.
  const PulseCase cases[] = {
      {"882 samples apart", {{441, 32767}}, {{1323, 32767}}, 441, 1323, 882 * 0.0226757f},
      {"80 ms apart folds", {{441, 20000}}, {{3969, -20000}}, 441, 3969, 100 - 3528 * 0.0226757f},
      {"silence", {}, {}, 0, 0, 100},
      {"first of equal maxima", {{500, 100}, {900, -100}}, {{1400, 50}, {1500, 50}}, 500, 1400, 900 * 0.0226757f},
      {"near the left peak is skipped", {{200, 9000}}, {{300, 30000}, {1082, 5000}}, 200, 1082, 882 * 0.0226757f},
      {"position 0 is always searched", {{200, 9000}}, {{0, 6000}, {641, 5000}}, 200, 0, 100 - 200 * 0.0226757f},
  };
  for (const PulseCase& c : cases) {
    auto s = DefaultState();
    for (auto [n, v] : c.Left) s->AnalysisL[2][n] = v;
    for (auto [n, v] : c.Right) s->AnalysisR[2][n] = v;
    const PulseDelay d = MeasurePulseDelay(s->AnalysisL[2], s->AnalysisR[2]);
    EXPECT_EQ(d.PulsePeakL, c.PeakL) << c.Name;
    EXPECT_EQ(d.PulsePeakR, c.PeakR) << c.Name;
    EXPECT_FLOAT_EQ(d.PulseDelayMs, c.DelayMs) << c.Name;
  }
}

}  // namespace
}  // namespace brevanto
