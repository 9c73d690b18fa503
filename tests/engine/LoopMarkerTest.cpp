#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "EngineFixtures.h"
#include "engine/Blocks.h"
#include "engine/Generator.h"
#include "engine/LoopMarker.h"

namespace brevanto::test {
namespace {

struct LoopCase {
  const char* name;
  int64_t delayFrames;  // heard this many frames after it is played
  double gain;
  double highPassHz;  // first order; 0 = none
  std::optional<int64_t> offset;
};

// Plays a 10 Hz tone, the marker and the tone again, as the tick numbers
// the blocks, through a loop of the case's delay, gain and high-pass, and
// hands the capture to the search block by block.
std::optional<int64_t> OffsetFound(const LoopCase& c) {
  auto s = DefaultState();
  SetGeneratorMode(*s, GeneratorMode::Sine);
  s->FreqL = s->FreqR = 10;
  std::vector<double> played;
  for (int block = 0; block < 20; ++block) {
    if (block == 5) SendLoopMarker(s->Loop);
    FillGeneratorBlock(*s, 0);
    NumberPlaybackBlock(*s, 0);
    const int16_t* samples = GeneratorBlock(*s, 0);
    played.insert(played.end(), samples, samples + BlockSamplesConst);
  }
  const double a = c.highPassHz > 0 ? 1 / (1 + 2 * std::numbers::pi * c.highPassHz / SampleRateHz) : 1;
  std::vector<int16_t> heard(played.size());
  std::array<double, 2> x1{}, y{};
  for (size_t i = 0; i < heard.size(); ++i) {
    const int64_t from = static_cast<int64_t>(i) - 2 * c.delayFrames;
    const double x = from >= 0 && from < static_cast<int64_t>(played.size()) ? played[from] * c.gain : 0;
    const int ch = static_cast<int>(i % 2);
    y[ch] = c.highPassHz > 0 ? a * (y[ch] + x - x1[ch]) : x;
    x1[ch] = x;
    heard[i] = static_cast<int16_t>(std::lrint(y[ch]));
  }
  for (size_t at = 0; at + BlockSamplesConst <= heard.size(); at += BlockSamplesConst) {
    NumberCaptureBlock(*s, heard.data() + at);
  }
  if (s->Loop.Marker != LoopMarkerState::Found) return std::nullopt;
  return s->Loop.OffsetFrames;
}

class LoopMarkerSearch : public ::testing::TestWithParam<LoopCase> {};

// Found to the sample, wherever the click falls in a block; a high-pass that
// takes most of the 10 Hz tone away makes the tone's end a sudden edge, which
// must not pass for the click; a loop that carries nothing finds nothing.
TEST_P(LoopMarkerSearch, FindsTheClickToTheSample) { EXPECT_EQ(OffsetFound(GetParam()), GetParam().offset); }

INSTANTIATE_TEST_SUITE_P(Table, LoopMarkerSearch,
                         ::testing::Values(LoopCase{"NoDelay", 0, 1, 0, 0}, LoopCase{"OneFrame", 1, 1, 0, 1},
                                           LoopCase{"ClickOnABlockEdge", 2205, 1, 0, 2205},
                                           LoopCase{"SecondClickInTheNextBlock", 4000, 1, 0, 4000},
                                           LoopCase{"SevenBlocks", 7 * BlockFramesConst + 13, 1, 0,
                                                    7 * BlockFramesConst + 13},
                                           LoopCase{"QuietLoopWithHighPass", 4567, 0.01, 60, 4567},
                                           LoopCase{"CaptureOpenedLater", -3000, 1, 0, -3000},
                                           LoopCase{"SilentLoop", 100, 0, 0, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoopMarker, MarkerBlocksAreSilenceThenTwoOppositeClicks) {
  auto s = DefaultState();
  SetGeneratorMode(*s, GeneratorMode::Sine);
  s->FreqL = s->FreqR = 1000;
  s->Loop.PlaybackBlocks = 40;
  EXPECT_EQ(SendLoopMarker(s->Loop), 40 + LoopMarkerBlocks);
  std::vector<int> nonZero;
  for (int block = 0; block < LoopMarkerBlocks; ++block) {
    FillGeneratorBlock(*s, 0);
    NumberPlaybackBlock(*s, 0);
    const int16_t* samples = GeneratorBlock(*s, 0);
    for (int i = 0; i < BlockSamplesConst; ++i) {
      if (samples[i] != 0) nonZero.push_back(block * BlockSamplesConst + i);
    }
  }
  const int click = 2 * BlockSamplesConst + 2 * LoopClickFrame, twin = click + 2 * LoopClickGap;
  EXPECT_EQ(nonZero, (std::vector<int>{click, click + 1, twin, twin + 1}));
  EXPECT_EQ(s->Loop.Marker, LoopMarkerState::Listening);
  FillGeneratorBlock(*s, 0);
  NumberPlaybackBlock(*s, 0);
  EXPECT_NE(GeneratorBlock(*s, 0)[100], 0);  // the tone again
  EXPECT_EQ(s->Loop.PlaybackBlocks, 44);
}

}  // namespace
}  // namespace brevanto::test
