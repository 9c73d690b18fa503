/*
 * Tests the magnitude spectrum and its averaging. MagnitudeSpectra on each forced vector unit must
 * equal the literal reference bit for bit. CalcSpectrum must read amplitudes in sample units, read
 * only block positions 1..4096 and write only bins 0..1858. Per-slot averages must hold the plain
 * mean of that slot's spectra, started and cleared by StartAveraging, and frozen by StopAveraging.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixtures.h"
#include "LiteralSpectrum.h"
#include "engine/FastTransform.h"
#include "engine/Spectrum.h"

namespace brevanto {
namespace {

using test::ConstantBlock;
using test::DefaultState;
using test::NoiseBlock;
using test::SineBlock;

Block ExtremesBlock() {
  Block b;
  // Full-scale −32768 and 32767 in a period-3 pattern.
  for (int n = 0; n < BlockFramesConst; ++n) b[n] = (n % 3 == 0) ? -32768 : 32767;
  return b;
}

Block PulseBlock() {
  Block b{};
  b[441] = 32767;
  b[1323] = -12000;
  return b;
}

// Every vector path, whichever this CPU would take.
TEST(Spectrum, MatchesTheLiteralLoopBitForBit) {
  const Block blocks[] = {NoiseBlock(1),   NoiseBlock(2), SineBlock(10000, 1000), SineBlock(32767, 19999.5),
                          ExtremesBlock(), PulseBlock(),  ConstantBlock(0),       ConstantBlock(-32768)};
  // Every unit is forced whatever the CPU offers. Blocks go in pairs as left and right inputs.
  for (VectorUnit unit : {VectorUnit::Widest, VectorUnit::UpToAvx2, VectorUnit::Baseline}) {
    for (size_t n = 0; n + 1 < std::size(blocks); n += 2) {
      auto s = DefaultState();
      s->AnalysisL[2] = blocks[n];
      s->AnalysisR[2] = blocks[n + 1];
      test::LiteralCalcSpectrum(*s, 2);
      SpectrumRow left{}, right{};
      MagnitudeSpectra(s->AnalysisL[2], s->AnalysisR[2], SpectrumBinsConst, left.data(), right.data(), unit);
      for (int b = 0; b <= SpectrumBinsConst; ++b) {
        // ASSERT_EQ on floats compares exactly.
        ASSERT_EQ(left[b], s->SpecL[2][b]) << "unit " << int(unit) << " pair " << n << " bin " << b;
        ASSERT_EQ(right[b], s->SpecR[2][b]) << "unit " << int(unit) << " pair " << n << " bin " << b;
      }
    }
  }
}

struct Reading {
  const char* Name;
  Block Samples;
  int Bin;
  float Expected, Tolerance;
};

TEST(Spectrum, ReadsAmplitudesInSampleUnits) {
  // Bin k lies at k·44100/4096 Hz, so a 10000 sine at 1076.66 Hz falls on bin 100 and reads 10000.
  // 1000 Hz lies between bins 92 (990.5 Hz) and 93 (1001.3 Hz) and leaks into both neighbours. A
  // constant 5000 sums to 4096 × 5000, and the 2/4096 scaling makes it 10000 in bin 0.
  const Reading readings[] = {
      {"on bin 100", SineBlock(10000, 100.0 * 44100 / 4096), 100, 10000, 1},
      {"1000 Hz below", SineBlock(10000, 1000), 92, 1329, 15},
      {"1000 Hz at", SineBlock(10000, 1000), 93, 9769, 15},
      {"1000 Hz above", SineBlock(10000, 1000), 94, 1053, 15},
      {"constant 5000", ConstantBlock(5000), 0, 10000, 0.01f},
      {"constant 5000 elsewhere", ConstantBlock(5000), 1, 0, 0.01f},
      {"silence", ConstantBlock(0), 0, 0, 0},
  };
  for (const Reading& r : readings) {
    auto s = DefaultState();
    s->AnalysisL[1] = r.Samples;
    s->AnalysisR[1] = r.Samples;
    CalcSpectrum(*s, 1);
    EXPECT_NEAR(s->SpecL[1][r.Bin], r.Expected, r.Tolerance) << r.Name;
    EXPECT_EQ(s->SpecL[1][r.Bin], s->SpecR[1][r.Bin]) << r.Name;
  }
}

TEST(Spectrum, SineOnABinLeavesOtherBinsNearZero) {
  auto s = DefaultState();
  s->AnalysisL[1] = SineBlock(10000, 100.0 * 44100 / 4096);
  CalcSpectrum(*s, 1);
  for (int b = 0; b <= SpectrumBinsConst; ++b) {
    if (b != 100) {
      ASSERT_LT(s->SpecL[1][b], 1.0f) << b;
    }
  }
}

TEST(Spectrum, ReadsOnlyPositionsOneTo4096AndWritesOnlyUsedBins) {
  auto s = DefaultState();
  s->AnalysisL[2] = NoiseBlock(7);
  s->SpecL[2].fill(-1);
  CalcSpectrum(*s, 2);
  const SpectrumRow before = s->SpecL[2];
  // Position 0 and positions 4097 onward are changed, and the spectrum must come out identical.
  // Bins past 1858 keep their −1 fill.
  s->AnalysisL[2][0] = 32767;
  for (int n = 4097; n < BlockFramesConst; ++n) s->AnalysisL[2][n] = -32768;
  CalcSpectrum(*s, 2);
  EXPECT_EQ(s->SpecL[2], before);
  EXPECT_EQ(s->SpecL[2][SpectrumBinsConst + 1], -1);
  EXPECT_EQ(s->SpecL[2][SpectrumCapacity - 1], -1);
}

// Each row must be the plain mean of its slot's spectra since Start, even
// when the two slots' blocks interleave.
TEST(Spectrum, AveragesEachSlotOverItsOwnSpectra) {
  auto s = DefaultState();
  StartAveraging(*s);
  const Block generator[] = {SineBlock(10000, 1000), SineBlock(3000, 5000), NoiseBlock(3)};
  const Block capture[] = {ConstantBlock(4000), SineBlock(20000, 440)};
  // Rows 0 and 1 are slot 1 left and right, and rows 2 and 3 are slot 2. The sums are kept in
  // double as the reference means.
  std::array<std::vector<double>, 4> sums;
  for (auto& row : sums) row.assign(SpectrumBinsConst + 1, 0.0);
  auto analyse = [&](int slot, const Block& b) {
    s->AnalysisL[slot] = b;
    s->AnalysisR[slot] = b;
    CalcSpectrum(*s, slot);
    for (int k = 0; k <= SpectrumBinsConst; ++k) {
      sums[2 * (slot - 1)][k] += s->SpecL[slot][k];
      sums[2 * (slot - 1) + 1][k] += s->SpecR[slot][k];
    }
  };
  analyse(1, generator[0]);
  EXPECT_EQ(s->AvgSpectra[0], s->SpecL[1]);  // the first spectrum is the average as it stands
  analyse(2, capture[0]);
  EXPECT_EQ(s->AvgSpectra[2][0], s->SpecL[2][0]);  // not halved though it arrived second
  analyse(1, generator[1]);
  analyse(2, capture[1]);
  analyse(1, generator[2]);
  // AvgCount counts spectra from both slots (5), while each slot's rows divide by that slot's own
  // count, 3 and 2.
  EXPECT_EQ(s->AvgCount, 5u);
  EXPECT_EQ(s->AvgSlotCount[1], 3u);
  EXPECT_EQ(s->AvgSlotCount[2], 2u);
  const double count[4] = {3, 3, 2, 2};
  for (int row = 0; row < 4; ++row) {
    for (int k = 0; k <= SpectrumBinsConst; ++k) {
      const double mean = sums[row][k] / count[row];
      ASSERT_NEAR(s->AvgSpectra[row][k], mean, 1e-5 * mean + 1e-6) << "row " << row << " bin " << k;
    }
  }
}

TEST(Spectrum, StopKeepsTheAveragesAndStartClearsThem) {
  auto s = DefaultState();
  s->AnalysisL[1] = ConstantBlock(1000);
  StartAveraging(*s);
  CalcSpectrum(*s, 1);
  StopAveraging(*s);
  s->AnalysisL[1] = ConstantBlock(3000);
  CalcSpectrum(*s, 1);
  // Bin 0 of constant 1000 is 2000. After Stop, the 3000 block must not enter the average or the
  // count.
  EXPECT_FLOAT_EQ(s->AvgSpectra[0][0], 2000);
  EXPECT_EQ(s->AvgCount, 1u);

  // Start zeroes the counts and rows, so the next 3000 spectrum becomes the average on its own:
  // bin 0 = 6000.
  StartAveraging(*s);
  EXPECT_EQ(s->AvgCount, 0u);
  EXPECT_EQ(s->AvgSlotCount[1], 0u);
  EXPECT_EQ(s->AvgSpectra[0][0], 0);
  CalcSpectrum(*s, 1);
  EXPECT_FLOAT_EQ(s->AvgSpectra[0][0], 6000);
  EXPECT_EQ(s->AvgSpectra[2][0], 0);  // no recording device: its rows stay 0
}

}  // namespace
}  // namespace brevanto
