/*
 * Tests WavWriter against its raw bytes and, when the tool is installed, against what soxi
 * reports. Each test writes into a fresh TempDir and reads the whole file back as a string. Fixed
 * header offsets are read with U16At, U32At and the local U64At. The cases cover four sample
 * layouts, the header on disk being rewritten every whole second, the switch to RF64 past a size
 * limit given to the constructor, and refusal to overwrite an existing file.
 */
#include "files/WavWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ProgramOutput.h"
#include "TestSupport.h"

namespace brevanto {
namespace {

using test::ReadFile;
using test::TempDir;
using test::U16At;
using test::U32At;

// Takes the 32-bit field at `at` as the low half and the one four bytes on as the high half. For
// example, a low half of 9600 and a high half of 0 read as 9600, as the ds64 sizes are checked.
uint64_t U64At(const std::string& bytes, size_t at) { return U32At(bytes, at) | uint64_t{U32At(bytes, at + 4)} << 32; }

std::string Output(const std::vector<std::string>& args) { return test::ProgramOutput(args); }

// Runs soxi with one query flag and drops trailing newlines, so the answer compares directly with
// std::to_string or an encoding name.
std::string Soxi(const std::string& flag, const std::string& path) {
  std::string out = Output({"soxi", flag, path});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// sox (setup.sh's test packages) reads each layout as written: rate,
// channels, bits that carry the signal, encoding, and the samples.
struct LayoutCase {
  WavLayout Layout;
  // The text soxi -e is expected to print for this layout.
  const char* Encoding;
};

class WavLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WavLayouts, ReadBackBySoxAsWritten) {
  const LayoutCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "take.wav";
  WavWriter writer;
  ASSERT_TRUE(writer.Open(path, c.Layout)) << writer.Error();
  // For example, 44100 Hz gives 22053 frames and 96000 Hz gives 48003.
  const uint32_t frames = c.Layout.Rate / 2 + 3;  // not a whole second
  std::vector<uint8_t> data(size_t{frames} * c.Layout.FrameBytes());
  // Neighbouring bytes always differ by 7 modulo 256, so a shifted, dropped or repeated byte
  // changes the tail compared below.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(writer.Append(data.data(), data.size()));
  ASSERT_TRUE(writer.Close()) << writer.Error();

  const std::string bytes = ReadFile(path);
  // Exactly header plus samples: nothing is written after the data.
  ASSERT_EQ(bytes.size(), FormatWavHeaderBytes + data.size());
  EXPECT_EQ(bytes.substr(FormatWavHeaderBytes), std::string(data.begin(), data.end()));
  EXPECT_EQ(U16At(bytes, 56), 0xFFFE);  // WAVE_FORMAT_EXTENSIBLE
  EXPECT_EQ(U16At(bytes, 70), c.Layout.ValidBits);
  // An empty answer means soxi could not be run. The raw-byte checks above have already passed, so
  // the sox checks are skipped rather than failed.
  if (Output({"soxi", "-V0", path}).empty()) GTEST_SKIP() << "soxi is not installed (scripts/setup.sh --test)";
  EXPECT_EQ(Soxi("-r", path), std::to_string(c.Layout.Rate));
  EXPECT_EQ(Soxi("-c", path), std::to_string(c.Layout.Channels));
  EXPECT_EQ(Soxi("-b", path), std::to_string(c.Layout.ValidBits));
  // soxi -s counts frames, so the 3 frames past the half second must be reported too.
  EXPECT_EQ(Soxi("-s", path), std::to_string(frames));
  EXPECT_EQ(Soxi("-e", path), c.Encoding);
}

// Only the layout whose last field is true expects soxi to report floating point.
INSTANTIATE_TEST_SUITE_P(All, WavLayouts,
                         ::testing::Values(LayoutCase{{96000, 2, 24, 24, false}, "Signed Integer PCM"},
                                           LayoutCase{{192000, 2, 32, 32, false}, "Signed Integer PCM"},
                                           LayoutCase{{48000, 8, 32, 32, true}, "Floating Point PCM"},
                                           LayoutCase{{44100, 1, 16, 16, false}, "Signed Integer PCM"}));

// A crash loses at most the last second: the header on disk declares every
// whole second appended, before any close.
TEST(WavWriter, HeaderOnDiskKeepsUpEverySecond) {
  TempDir dir;
  // At 8000 Hz, each block of 800 frames below is a tenth of a second.
  const WavLayout layout{8000, 2, 24, 24, false};
  WavWriter writer;
  ASSERT_TRUE(writer.Open(dir / "take.wav", layout));
  // Right after Open, the data size field at offset 100 declares no samples.
  EXPECT_EQ(U32At(ReadFile(dir / "take.wav"), 100), 0u);
  const std::vector<uint8_t> tenth(800 * layout.FrameBytes());
  // 25 tenths make 2.5 s. The header has been rewritten after the 20th tenth but not yet for the
  // last 5.
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(writer.Append(tenth.data(), tenth.size()));
  const std::string bytes = ReadFile(dir / "take.wav");
  EXPECT_EQ(U32At(bytes, 100), 20 * tenth.size());  // 2 s of the 2.5 written
  // The RIFF size at offset 4 follows the declared data, not the bytes actually on disk, and
  // leaves out the 8 bytes of the RIFF id and size field.
  EXPECT_EQ(U32At(bytes, 4), 20 * tenth.size() + FormatWavHeaderBytes - 8);
  ASSERT_TRUE(writer.Close());
  // Close declares all 25 tenths.
  EXPECT_EQ(U32At(ReadFile(dir / "take.wav"), 100), 25 * tenth.size());
}

// Past the 32-bit sizes the file goes on as RF64: the placeholder becomes
// the 64-bit size chunk and the 32-bit fields read 0xFFFFFFFF. A small
// limit stands in for 4 GiB.
TEST(WavWriter, GoesOnAsRf64PastTheLimit) {
  TempDir dir;
  const std::string path = dir / "long.wav";
  const WavLayout layout{48000, 2, 24, 24, false};
  // 6000 is the limit that stands in for 4 GiB. One block of 4800 stays under it, and a second
  // block, reaching 9600, goes past it.
  WavWriter writer(6000);
  ASSERT_TRUE(writer.Open(path, layout));
  const std::vector<uint8_t> block(4800, 0x11);
  ASSERT_TRUE(writer.Append(block.data(), block.size()));
  EXPECT_FALSE(writer.IsRf64());
  EXPECT_EQ(ReadFile(path).substr(0, 4), "RIFF");
  // The JUNK chunk at offset 12 holds the room the ds64 chunk takes on the switch, so the samples
  // do not have to move.
  EXPECT_EQ(ReadFile(path).substr(12, 4), "JUNK");
  ASSERT_TRUE(writer.Append(block.data(), block.size()));
  EXPECT_TRUE(writer.IsRf64());
  // Switched at once, not at the next second.
  std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes.substr(0, 4), "RF64");
  EXPECT_EQ(bytes.substr(12, 4), "ds64");
  // 9600 bytes is 1600 frames, far short of a second at 48000 Hz, yet ds64 already declares them.
  EXPECT_EQ(U64At(bytes, 28), 9600u);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.Append(block.data(), block.size()));
  ASSERT_TRUE(writer.Close());
  bytes = ReadFile(path);
  // Five blocks make 24000 data bytes.
  ASSERT_EQ(bytes.size(), FormatWavHeaderBytes + 5 * block.size());
  EXPECT_EQ(U32At(bytes, 4), 0xFFFFFFFFu);
  EXPECT_EQ(U64At(bytes, 20), bytes.size() - 8);      // RIFF size
  EXPECT_EQ(U64At(bytes, 28), 5 * block.size());      // data size
  // Each frame takes 6 bytes here (2 channels of 3 bytes), so 24000 bytes are 4000 frames.
  EXPECT_EQ(U64At(bytes, 36), 5 * block.size() / 6);  // frames
  // The data chunk's own 32-bit size is also set to 0xFFFFFFFF, leaving ds64 as the only source
  // for the size.
  EXPECT_EQ(U32At(bytes, 100), 0xFFFFFFFFu);
  if (Output({"soxi", "-V0", path}).empty()) GTEST_SKIP() << "soxi is not installed (scripts/setup.sh --test)";
  EXPECT_EQ(Soxi("-s", path), std::to_string(5 * block.size() / 6));
}

TEST(WavWriter, NeverReplacesAFileAndSaysWhy) {
  TempDir dir;
  test::WriteFile(dir / "take.wav", "mine");
  WavWriter writer;
  // Open must fail on a path that already exists. The message must name that path, and the file
  // must still read "mine" afterwards.
  EXPECT_FALSE(writer.Open(dir / "take.wav", {}));
  EXPECT_NE(writer.Error().find("can not create " + dir / "take.wav"), std::string::npos) << writer.Error();
  EXPECT_EQ(ReadFile(dir / "take.wav"), "mine");
}

}  // namespace
}  // namespace brevanto
