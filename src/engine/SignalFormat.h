#pragma once
// The signal's format and the shapes every module shares: 44.1 kHz stereo,
// 16 bit, in blocks of 4410 frames, each analysed by a 4096-point transform
// into bins 0..1858, with levels floored at -120 dB. All are constants:
// nothing in the system works with other values.
//
// Indexing: arrays indexed by slot or panel have index 0 unused (slots are 1
// and 2); the two blocks of a device are 0 and 1; spectrum bins start at 0.

#include <array>
#include <cstdint>

namespace brevanto {

constexpr int SampleRateHz = 44100;
constexpr int BlockFramesConst = 4410;                   // 100 ms per block
constexpr int BlockSamplesConst = 2 * BlockFramesConst;  // interleaved L,R
constexpr int BlockBytes = 2 * BlockSamplesConst;        // 17640
constexpr int SpectrumBinsConst = 1858;                  // the last bin used
constexpr int SpectrumCapacity = 2001;
// Bins are 10.7666 Hz apart (44100 / 4096 to four decimals), held as a
// whole number of ten-thousandths so that texts can round exact products.
constexpr long long BinWidthTenThousandthsHz = 107666;
constexpr long double BinWidthHz = BinWidthTenThousandthsHz / 10000.0L;
// Amplitudes below this (and NaN) count as this: -120 dB on every level
// axis and in every level figure; 32767 is about 0 dB. Levels are floored
// to the float; the plots' log axes take the exact decimal.
constexpr long double LevelFloorExact = 0.032767L;
constexpr float LevelFloor = static_cast<float>(LevelFloorExact);
// The sample period in ms as the pulse figures count it (about 1 / 44.1).
constexpr double MsPerSample = 0.0226757;

template <typename T>
using PerSlot = std::array<T, 3>;  // index 1 and 2 used

using Block = std::array<int16_t, BlockFramesConst>;
using SpectrumRow = std::array<float, SpectrumCapacity>;

}  // namespace brevanto
