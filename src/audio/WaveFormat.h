#pragma once
// The 18-byte PCM format descriptor both devices are opened with, and the
// format mask a device reports: one flag per standard rate, channel count and
// sample size, four flags per rate (mono 8, stereo 8, mono 16, stereo 16)
// with the rates ascending, so 44.1 kHz stereo 16-bit is flag 2048 and every
// higher flag stands for a higher rate.

#include <array>
#include <cstdint>

namespace brevanto {

#pragma pack(push, 1)
struct WaveFormat {
  uint16_t FormatTag = 1;  // PCM
  uint16_t Channels = 2;
  uint32_t SamplesPerSec = 44100;
  uint32_t AvgBytesPerSec = 176400;
  uint16_t BlockAlign = 4;
  uint16_t BitsPerSample = 16;
  uint16_t ExtraSize = 0;

  bool operator==(const WaveFormat&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

// The system's one format: 44100 frames/s, stereo, 16 bit.
inline WaveFormat StandardWaveFormat() { return WaveFormat{}; }

// Rates with a flag group in the mask, in flag order.
constexpr std::array<uint32_t, 5> MaskRates = {11025, 22050, 44100, 48000, 96000};

// The flag of one rate, channel count (1, 2) and sample size (8, 16); 0 for
// a combination without a flag.
constexpr uint32_t FormatFlag(uint32_t rate, int channels, int bits) {
  for (uint32_t i = 0; i < MaskRates.size(); ++i) {
    if (MaskRates[i] != rate) continue;
    const uint32_t within = (bits == 16 ? 2u : 0u) + (channels == 2 ? 1u : 0u);
    return 1u << (4 * i + within);
  }
  return 0;
}
static_assert(FormatFlag(44100, 2, 16) == 0x800);

}  // namespace brevanto
