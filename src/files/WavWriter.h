#pragma once
// A WAV file at any layout, written as it is recorded: 16-, 24- and 32-bit
// integer or 32-bit float samples, any rate and channel count. The header
// is WAVE_FORMAT_EXTENSIBLE (valid bits and channel mask) and is brought up
// to date every second of audio, so a recording cut short by a crash loses
// at most that second. The header's sizes hold at most 4 GiB; a recording
// that passes them goes on as RF64: a placeholder chunk written up front
// becomes the 64-bit size chunk, and the 32-bit sizes read 0xFFFFFFFF.
// (The window's recorder keeps its own plain 16-bit header, WavFile.h.)

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace brevanto {

struct WavLayout {
  uint32_t Rate = 44100;
  uint16_t Channels = 2;
  uint16_t ContainerBits = 16;  // bits each sample takes in the file: 16, 24 or 32
  uint16_t ValidBits = 16;      // of those, the ones that carry the signal
  bool Float = false;

  uint32_t FrameBytes() const { return uint32_t{Channels} * (ContainerBits / 8u); }
};

constexpr size_t FormatWavHeaderBytes = 104;
using FormatWavHeader = std::array<uint8_t, FormatWavHeaderBytes>;

// The most data the 32-bit sizes declare; past it the file is RF64.
constexpr uint64_t MaxRiffDataBytes = 0xFFFFFFFFull - (FormatWavHeaderBytes - 8);

// The header of a file holding `dataBytes` of samples: RIFF while they fit
// `riffLimit`, RF64 past it. Odd data is followed by a pad byte, which
// the RIFF size counts.
FormatWavHeader BuildFormatWavHeader(const WavLayout& layout, uint64_t dataBytes,
                                     uint64_t riffLimit = MaxRiffDataBytes);

// Writes one file. Not thread-safe: one owner calls it. Each call that
// fails leaves the file with a header that declares the data written
// before it, and says why in Error().
class WavWriter {
 public:
  // `riffLimit`: where RIFF gives way to RF64 (a test passes a small one).
  explicit WavWriter(uint64_t riffLimit = MaxRiffDataBytes) : riffLimit_(riffLimit) {}
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates `path` (never replacing a file) with a header declaring no data.
  bool Open(const std::string& path, const WavLayout& layout);
  // Whole frames of samples as the file holds them, little-endian.
  bool Append(const void* frames, size_t bytes);
  // The final header, then closes; true when idle.
  bool Close();

  uint64_t DataBytes() const { return dataBytes_; }
  bool IsRf64() const { return dataBytes_ > riffLimit_; }
  const std::string& Error() const { return error_; }

 private:
  bool WriteHeader();
  bool Fail(const std::string& what);

  const uint64_t riffLimit_;
  WavLayout layout_{};
  std::string path_;
  int fd_ = -1;
  uint64_t dataBytes_ = 0;
  uint64_t declared_ = 0;  // the data size the header declares now
  std::string error_;
};

}  // namespace brevanto
