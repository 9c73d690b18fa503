/*
 * Names, measures and converts sample formats. It parses and prints format names and gives the
 * bits per format and bytes per encoding. It builds the text of what a device takes and of why a
 * stream format is refused. It converts between little-endian encoded samples and floats at full
 * scale +-1: decoding scales by the sample width, and encoding scales, clamps and rounds.
 */
#include "audio/StreamFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brevanto {

std::string_view SampleFormatName(SampleFormat format) {
  switch (format) {
    case SampleFormat::S16:
      return "s16";
    case SampleFormat::S24:
      return "s24";
    case SampleFormat::S32:
      return "s32";
    case SampleFormat::F32:
      return "f32";
  }
  // Reached only by a value outside the enum.
  return "?";
}

std::optional<SampleFormat> ParseSampleFormat(std::string_view name) {
  // Matches against SampleFormatName, so every printed name parses back; an unknown name gives
  // nothing.
  for (SampleFormat f : SampleFormats) {
    if (SampleFormatName(f) == name) return f;
  }
  return std::nullopt;
}

int SignificantBits(SampleFormat format) {
  switch (format) {
    case SampleFormat::S16:
      return 16;
    case SampleFormat::S24:
      return 24;
    case SampleFormat::S32:
    case SampleFormat::F32:
      return 32;
  }
  return 0;
}

bool IsFloat(SampleFormat format) { return format == SampleFormat::F32; }

SampleFormat FormatOf(SampleEncoding encoding) {
  switch (encoding) {
    case SampleEncoding::S16:
      return SampleFormat::S16;
    // Both 24-bit layouts are one format; they differ only in bytes per sample (3 or 4).
    case SampleEncoding::S24Packed:
    case SampleEncoding::S24InFour:
      return SampleFormat::S24;
    case SampleEncoding::S32:
      return SampleFormat::S32;
    case SampleEncoding::F32:
      return SampleFormat::F32;
  }
  return SampleFormat::S16;
}

int EncodedBytes(SampleEncoding encoding) {
  switch (encoding) {
    case SampleEncoding::S16:
      return 2;
    case SampleEncoding::S24Packed:
      return 3;
    case SampleEncoding::S24InFour:
    case SampleEncoding::S32:
    case SampleEncoding::F32:
      return 4;
  }
  return 0;
}

namespace {

template <typename T>
std::string Joined(const std::vector<T>& items, std::string (*text)(const T&)) {
  std::string all;
  // The separator goes only between items; an empty list gives an empty string.
  for (const T& item : items) all += (all.empty() ? "" : ", ") + text(item);
  return all;
}

std::string RateText(const uint32_t& rate) { return std::to_string(rate); }
std::string FormatText(const SampleFormat& format) { return std::string(SampleFormatName(format)); }

}  // namespace

std::string ChannelRuns(const std::vector<int>& counts) {
  std::string all;
  for (size_t i = 0; i < counts.size();) {
    size_t j = i;
    while (j + 1 < counts.size() && counts[j + 1] == counts[j] + 1) ++j;
    all += (all.empty() ? "" : ", ") + std::to_string(counts[i]);
    if (j > i) all += "-" + std::to_string(counts[j]);
    i = j + 1;
  }
  return all;
}

namespace {

template <typename T>
bool Holds(const std::vector<T>& items, const T& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

int32_t Clamped(double scaled, double top) {
  if (std::isnan(scaled)) return 0;
  // NaN becomes 0; other values are clamped to -top-1..top and rounded to nearest. Example: 16
  // bits, top 32767: 1.0 * 32768 becomes 32767, and -1.0 becomes -32768.
  return static_cast<int32_t>(std::lrint(std::clamp(scaled, -top - 1, top)));
}

int32_t ReadLe(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t{p[i]} << (8 * i);
  // Sign-extend from the top byte written.
  const int shift = 32 - 8 * bytes;
  return static_cast<int32_t>(v << shift) >> shift;
}

void WriteLe(uint8_t* p, int bytes, int32_t v) {
  // Writes the lowest `bytes` bytes; for a four-byte slot holding 24 bits, the top byte carries
  // the sign extension.
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace

std::string RangeText(const FormatRange& range) {
  const auto channels = ChannelRuns(range.Channels);
  return Joined(range.Rates, RateText) + " Hz; " + Joined(range.Formats, FormatText) + "; " + channels +
         (range.Channels.size() == 1 && range.Channels[0] == 1 ? " channel" : " channels");
}

std::optional<std::string> FormatRefusal(const std::string& device, const FormatRange& range,
                                         const StreamFormat& format) {
  // Rate, format and channel count must each be listed exactly; nothing near is offered.
  if (Holds(range.Rates, format.Rate) && Holds(range.Formats, format.Format) &&
      Holds(range.Channels, format.Channels)) {
    return std::nullopt;
  }
  // An empty rate list means the device gave no answer when asked.
  if (range.Rates.empty()) return device + " did not say what it takes";
  return device + " takes " + RangeText(range);
}

void DecodeSamples(SampleEncoding encoding, const uint8_t* bytes, size_t samples, float* out) {
  if (encoding == SampleEncoding::F32) {
    // Floats are copied as they are, with no scaling or clamping.
    std::memcpy(out, bytes, samples * sizeof(float));
    return;
  }
  const int size = EncodedBytes(encoding);
  // A 24-bit sample low in four bytes has its sign in the third.
  const int read = encoding == SampleEncoding::S24InFour ? 3 : size;
  // Divides by 2^(bits - 1): for 16 bits -32768 decodes to -1.0, and 32767 to just under 1.
  const double scale = 1.0 / std::ldexp(1.0, 8 * read - 1);
  for (size_t i = 0; i < samples; ++i) out[i] = static_cast<float>(ReadLe(bytes + i * size, read) * scale);
}

void EncodeSamples(SampleEncoding encoding, const float* in, size_t samples, uint8_t* bytes) {
  if (encoding == SampleEncoding::F32) {
    std::memcpy(bytes, in, samples * sizeof(float));
    return;
  }
  const int size = EncodedBytes(encoding);
  // S24InFour yields 24 bits in 4 bytes, so values are clamped to the 24-bit range and then
  // written sign-extended.
  const int bits = SignificantBits(FormatOf(encoding));
  const double full = std::ldexp(1.0, bits - 1);
  for (size_t i = 0; i < samples; ++i) {
    // Example: 0.5 in S16 scales to 16384.
    WriteLe(bytes + i * size, size, Clamped(static_cast<double>(in[i]) * full, full - 1));
  }
}

}  // namespace brevanto
