#pragma once
// The formats a measurement stream opens at, beside the system's one
// (WaveFormat.h), which the window's tick keeps: any standard rate, four
// sample formats and any channel count the device takes. The user names a
// format s16, s24, s32 or f32; on the device each has its own encoding, and
// s24 is whichever of the two 24-bit encodings the device takes (packed in
// three bytes, or low in four). Samples cross the device layer as floats,
// full scale +-1, interleaved.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

enum class SampleFormat { S16, S24, S32, F32 };
constexpr std::array<SampleFormat, 4> SampleFormats = {SampleFormat::S16, SampleFormat::S24, SampleFormat::S32,
                                                       SampleFormat::F32};

// How samples lie in the device's buffer, all little-endian.
enum class SampleEncoding { S16, S24Packed, S24InFour, S32, F32 };

// "s16", "s24", "s32", "f32", and back; nothing for another word.
std::string_view SampleFormatName(SampleFormat format);
std::optional<SampleFormat> ParseSampleFormat(std::string_view name);

// Bits that carry the signal: 16, 24, 32, and 32 for float.
int SignificantBits(SampleFormat format);
bool IsFloat(SampleFormat format);
SampleFormat FormatOf(SampleEncoding encoding);
// Bytes of one sample in the device's buffer.
int EncodedBytes(SampleEncoding encoding);

// The standard rates a device is asked for, ascending.
constexpr std::array<uint32_t, 14> StandardRates = {8000,  11025, 16000, 22050,  32000,  44100,  48000,
                                                    64000, 88200, 96000, 176400, 192000, 352800, 384000};
// The most channels a device is asked for.
constexpr int MostChannels = 32;

struct StreamFormat {
  uint32_t Rate = 44100;
  SampleFormat Format = SampleFormat::S16;
  int Channels = 2;

  bool operator==(const StreamFormat&) const = default;
};

// What a device takes, each list ascending; all empty when it was not asked
// (a device that did not answer). Converts: the device is a plugin or a
// sound server that may resample or convert behind what it says it takes.
struct FormatRange {
  std::vector<uint32_t> Rates;
  std::vector<SampleFormat> Formats;
  std::vector<int> Channels;
  bool Converts = false;

  bool operator==(const FormatRange&) const = default;
};

// Channel counts in runs: "1-8, 10".
std::string ChannelRuns(const std::vector<int>& counts);
// "44100, 48000 Hz; s16, s32; 2 channels" (channel counts in runs:
// "1-8 channels").
std::string RangeText(const FormatRange& range);
// Why `device` can not open at `format`: "hw:1,0 takes ..."; nothing when
// it can.
std::optional<std::string> FormatRefusal(const std::string& device, const FormatRange& range,
                                         const StreamFormat& format);

// Samples from the device's encoding to floats (full scale +-1) and back.
// Going out, a sample is rounded to the encoding's nearest step and held
// within full scale. A 16- or 24-bit sample comes back unchanged; a 32-bit
// one keeps the float's 24 bits.
void DecodeSamples(SampleEncoding encoding, const uint8_t* bytes, size_t samples, float* out);
void EncodeSamples(SampleEncoding encoding, const float* in, size_t samples, uint8_t* bytes);

}  // namespace brevanto
