#pragma once
// The RIFF/WAVE header of a recording: plain 16-bit stereo PCM, 44 bytes,
// little-endian, data chunk right behind it.

#include <array>
#include <cstdint>

namespace brevanto {

constexpr int WavHeaderBytes = 44;
// The RIFF size field holds the data size + 36, so this is the most data a
// file can declare.
constexpr uint32_t MaxWavDataBytes = UINT32_MAX - 36;

using WavHeader = std::array<uint8_t, WavHeaderBytes>;

WavHeader BuildWavHeader(uint32_t wavDataSize, uint32_t sampleRate);

}  // namespace brevanto
