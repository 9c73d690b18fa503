/*
 * Fills the fixed 44-byte header for 16-bit stereo PCM by copying four-letter tags and
 * little-endian fields to their byte offsets.
 */
#include "files/WavFile.h"

#include <cstring>

namespace brevanto {

namespace {

void PutTag(WavHeader& h, int at, const char (&tag)[5]) { std::memcpy(h.data() + at, tag, 4); }

void PutU16(WavHeader& h, int at, uint16_t v) {
  h[at] = static_cast<uint8_t>(v);
  h[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(WavHeader& h, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

WavHeader BuildWavHeader(uint32_t wavDataSize, uint32_t sampleRate) {
  constexpr uint16_t channels = 2, bytesPerFrame = 4, bitsPerSample = 16;
  WavHeader h{};
  PutTag(h, 0, "RIFF");
  // The RIFF size counts all that follows its own 8 bytes, the 36 header bytes left plus the data,
  // so wavDataSize above MaxWavDataBytes would wrap.
  PutU32(h, 4, wavDataSize + 36);
  PutTag(h, 8, "WAVE");
  PutTag(h, 12, "fmt ");
  PutU32(h, 16, 16);
  PutU16(h, 20, 1);  // PCM
  PutU16(h, 22, channels);
  PutU32(h, 24, sampleRate);
  // Byte rate is frames a second times 4 bytes: 44100 Hz gives 176400.
  PutU32(h, 28, sampleRate * bytesPerFrame);
  PutU16(h, 32, bytesPerFrame);
  PutU16(h, 34, bitsPerSample);
  PutTag(h, 36, "data");
  PutU32(h, 40, wavDataSize);
  return h;
}

}  // namespace brevanto
