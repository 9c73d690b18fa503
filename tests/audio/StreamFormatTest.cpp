/*
 * Checks the sample-format code: format names parse back to their formats, and each encoding turns
 * floats into the bytes a device holds and back, rounding to its step and clamping at full scale.
 * It also checks that 16- and 24-bit integer samples survive a decode and re-encode byte for byte,
 * and that FormatRefusal words a refusal listing everything a device's range allows. Each test
 * builds its own buffers and shares no state.
 */
#include "audio/StreamFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brevanto {
namespace {

TEST(StreamFormat, NamesGoBothWays) {
  // Names must match exactly: the upper-case 'S16' and the unlisted 's8' must both give nullopt.
  for (SampleFormat f : SampleFormats) EXPECT_EQ(ParseSampleFormat(SampleFormatName(f)), f);
  EXPECT_EQ(ParseSampleFormat("S16"), std::nullopt);
  EXPECT_EQ(ParseSampleFormat("s8"), std::nullopt);
}

// Each encoding: full scale, the smallest step and a value between steps,
// through the bytes the device sees and back.
struct EncodingCase {
  SampleEncoding Encoding;
  std::vector<uint8_t> MinusOneBytes;  // -1.0 as the device holds it
  // One integer step as a fraction of full scale; F32 has no such step, so there it is only a
  // small value to carry through.
  double Step;
};

class SampleEncodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(SampleEncodings, RoundToTheirStepAndHoldFullScale) {
  const EncodingCase& c = GetParam();
  const int size = EncodedBytes(c.Encoding);
  // Full scale, one step, three steps down, a value 0.4 step past two steps, two values beyond
  // full scale and an exact half; for S16, 2.4/32768 must come back as 2/32768.
  const std::vector<float> in = {
      -1.0f, static_cast<float>(c.Step), static_cast<float>(-3 * c.Step), static_cast<float>(2.4 * c.Step), 2.0f, -7.0f,
      0.5f};
  std::vector<uint8_t> bytes(in.size() * size);
  EncodeSamples(c.Encoding, in.data(), in.size(), bytes.data());
  // Only the first sample's bytes are compared: -1.0 as the lowest code, stored lowest byte first.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size), c.MinusOneBytes);
  std::vector<float> out(in.size());
  DecodeSamples(c.Encoding, bytes.data(), in.size(), out.data());
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_FLOAT_EQ(out[1], static_cast<float>(c.Step));
  EXPECT_FLOAT_EQ(out[2], static_cast<float>(-3 * c.Step));
  EXPECT_FLOAT_EQ(out[3], static_cast<float>(c.Encoding == SampleEncoding::F32 ? 2.4 * c.Step : 2 * c.Step));
  if (c.Encoding == SampleEncoding::F32) {
    EXPECT_EQ(out[4], 2.0f);  // float carries what is over full scale
  } else {
    // Integer encodings clamp: 2.0 becomes the highest code, 32767/32768 for S16, and -7.0 becomes
    // -1.0.
    EXPECT_FLOAT_EQ(out[4], static_cast<float>(1 - c.Step));
    EXPECT_EQ(out[5], -1.0f);
  }
  EXPECT_EQ(out[6], 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    All, SampleEncodings,
    ::testing::Values(EncodingCase{SampleEncoding::S16, {0x00, 0x80}, 1.0 / 32768},
                      EncodingCase{SampleEncoding::S24Packed, {0x00, 0x00, 0x80}, 1.0 / 8388608},
                      // 24 bits low in four bytes: the top byte only extends the sign.
                      EncodingCase{SampleEncoding::S24InFour, {0x00, 0x00, 0x80, 0xFF}, 1.0 / 8388608},
                      EncodingCase{SampleEncoding::S32, {0x00, 0x00, 0x00, 0x80}, 1.0 / 2147483648.0},
                      EncodingCase{SampleEncoding::F32, {0x00, 0x00, 0x80, 0xBF}, 1.0 / 1024}));

TEST(StreamFormat, SixteenAndTwentyFourBitSamplesComeBackUnchanged) {
  for (auto [encoding, bits] : {std::pair{SampleEncoding::S16, 16}, std::pair{SampleEncoding::S24Packed, 24}}) {
    const int size = EncodedBytes(encoding);
    std::vector<uint8_t> bytes(3 * size);
    for (int v : {-(1 << (bits - 1)), 12345, (1 << (bits - 1)) - 1}) {
      // Writes v's two's-complement bytes lowest first; 12345 (0x3039) gives 0x39, 0x30.
      for (int i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
      float f = 0;
      DecodeSamples(encoding, bytes.data(), 1, &f);
      std::vector<uint8_t> again(size);
      EncodeSamples(encoding, &f, 1, again.data());
      EXPECT_EQ(again, std::vector<uint8_t>(bytes.begin(), bytes.begin() + size)) << bits << " bits, " << v;
    }
  }
}

TEST(StreamFormat, ARefusalListsWhatTheDeviceTakes) {
  const FormatRange range{{44100, 48000}, {SampleFormat::S16, SampleFormat::S32}, {1, 2, 3, 4, 6}, false};
  EXPECT_EQ(FormatRefusal("hw:1,0", range, {48000, SampleFormat::S32, 2}), std::nullopt);
  for (const StreamFormat& refused :
       {StreamFormat{96000, SampleFormat::S16, 2}, StreamFormat{44100, SampleFormat::S24, 2},
        StreamFormat{44100, SampleFormat::S16, 5}}) {
    // Rate, format and channel count each fail alone, yet each gives the same full listing, with
    // channels 1 to 4 run together as 1-4.
    EXPECT_EQ(FormatRefusal("hw:1,0", range, refused), "hw:1,0 takes 44100, 48000 Hz; s16, s32; 1-4, 6 channels");
  }
  // A default range lists nothing, so the message says that instead.
  EXPECT_EQ(FormatRefusal("pulse", FormatRange{}, {}), "pulse did not say what it takes");
}

}  // namespace
}  // namespace brevanto
