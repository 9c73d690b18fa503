#include <gtest/gtest.h>

#include <cmath>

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
    CalcToneLevels(*s, 2, s->FreqL, s->FreqR);
    EXPECT_NEAR(s->ToneAmpL[2], c.Amplitude, c.AmplitudeTolerance) << c.Name;
    EXPECT_NEAR(s->ToneDbL[2], c.Db, c.DbTolerance) << c.Name;
    EXPECT_GE(s->ToneAmpL[2], LevelFloor) << c.Name;
    EXPECT_EQ(s->ToneAmpR[2], s->ToneAmpL[2]) << c.Name;
    EXPECT_EQ(s->ToneDbR[2], s->ToneDbL[2]) << c.Name;
  }
}

TEST(ToneLevels, LevelDbFloorsSmallAndInvalidAmplitudes) {
  EXPECT_NEAR(LevelDb(3276.7f), -20.0f, 0.01f);
  EXPECT_EQ(LevelDb(0), LevelDb(LevelFloor));
  EXPECT_EQ(LevelDb(-5), LevelDb(LevelFloor));
  EXPECT_EQ(LevelDb(std::nanf("")), LevelDb(LevelFloor));
}

TEST(BinTable, StepsBy10Point7666) {
  auto s = DefaultState();
  s->BinFreq[1][5] = 0;
  FillBinFrequencies(*s);
  EXPECT_EQ(s->BinFreq[0][0], 0.0f);
  EXPECT_EQ(s->BinFreq[1][5], 53.833f);
  EXPECT_EQ(s->BinFreq[0][1858], 20004.34375f);
  EXPECT_EQ(s->BinFreq[1][1858], 20004.34375f);
}

// A state whose spectra and view copies are easy to recognise.
std::unique_ptr<SignalState> MarkedState(float freqL, float freqR) {
  auto s = DefaultState();
  s->FreqL = freqL;
  s->FreqR = freqR;
  for (int slot = 1; slot <= 2; ++slot) {
    s->AnalysisL[slot] = SineBlock(1000, 1000);
    s->AnalysisR[slot] = SineBlock(2000, 3000);
    CalcSpectrum(*s, slot);
    CopyToDisplay(*s, slot);
  }
  s->ToneAmpL = {0, 11, 21};
  s->ToneAmpR = {0, 12, 22};
  return s;
}

TEST(ToneBins, CopiesAreExactOutsideSineMode) {
  auto s = MarkedState(1000, 3000);
  SetGeneratorMode(*s, GeneratorMode::None);
  MarkToneBins(*s);
  for (int slot = 1; slot <= 2; ++slot) {
    EXPECT_EQ(s->WaveViewL[slot], s->AnalysisL[slot]);
    EXPECT_EQ(s->WaveViewR[slot], s->AnalysisR[slot]);
    EXPECT_EQ(s->SpecViewL[slot], s->SpecL[slot]);
    EXPECT_EQ(s->SpecViewR[slot], s->SpecR[slot]);
  }
  EXPECT_EQ(s->BinFreq[0][93], static_cast<float>(93 * 10.7666L));
}

struct MarkCase {
  const char* Name;
  float Freq;
  int Bin;  // -1: no bin may change
  bool MovesBinFreq;
};

TEST(ToneBins, MarkTheNearestBinInBothSlots) {
  const MarkCase cases[] = {
      {"between bins", 1000, 93, true},         {"exactly halfway marks the lower", 10.7666f / 2, 0, true},
      {"0 Hz marks bin 0 only", 0, 0, false},   {"below every bin but within reach", -500, 0, false},
      {"above the top bin", 25000, 1858, true}, {"too far above", 50000, -1, false},
      {"too far below", -30000, -1, false},     {"not a number", std::nanf(""), -1, false},
  };
  for (const MarkCase& c : cases) {
    auto s = MarkedState(c.Freq, c.Freq);
    auto before = std::make_unique<SignalState>(*s);
    MarkToneBins(*s);
    if (c.Bin < 0) {
      EXPECT_EQ(s->BinFreq, before->BinFreq) << c.Name;
      EXPECT_EQ(s->SpecViewL, before->SpecViewL) << c.Name;
      EXPECT_EQ(s->SpecViewR, before->SpecViewR) << c.Name;
      continue;
    }
    EXPECT_EQ(s->BinFreq[0][c.Bin], c.MovesBinFreq ? c.Freq : before->BinFreq[0][c.Bin]) << c.Name;
    EXPECT_EQ(s->BinFreq[1][c.Bin], s->BinFreq[0][c.Bin]) << c.Name;
    EXPECT_EQ(s->SpecViewL[1][c.Bin], 11) << c.Name;
    EXPECT_EQ(s->SpecViewL[2][c.Bin], 21) << c.Name;
    EXPECT_EQ(s->SpecViewR[1][c.Bin], 12) << c.Name;
    EXPECT_EQ(s->SpecViewR[2][c.Bin], 22) << c.Name;
  }
}

TEST(ToneBins, EachChannelFindsItsOwnBin) {
  auto s = MarkedState(1000, 50000);
  auto before = std::make_unique<SignalState>(*s);
  MarkToneBins(*s);
  EXPECT_EQ(s->BinFreq[0][93], 1000);
  EXPECT_EQ(s->SpecViewL[2][93], 21);
  EXPECT_EQ(s->BinFreq[1], before->BinFreq[1]);
  EXPECT_EQ(s->SpecViewR, before->SpecViewR);
}

struct PulseCase {
  const char* Name;
  std::vector<std::pair<int, int16_t>> Left, Right;  // position, value
  int PeakL, PeakR;
  float DelayMs;
};

TEST(PulseDelay, FindsBothPeaksAndFoldsTowards20Ms) {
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
