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
  bool resampled = false;  // a sound server's resampler: a linear-phase low-pass that rings both ways
};

// A windowed-sinc low-pass at 0.45 of the sample rate, centred on tap 0.
constexpr int ResamplerReach = 32;
std::array<double, 2 * ResamplerReach + 1> ResamplerTaps() {
  std::array<double, 2 * ResamplerReach + 1> taps{};
  for (int k = -ResamplerReach; k <= ResamplerReach; ++k) {
    const double x = 0.9 * std::numbers::pi * k;
    const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * k / (ResamplerReach + 1));
    taps[static_cast<size_t>(k + ResamplerReach)] = 0.9 * (k == 0 ? 1 : std::sin(x) / x) * window;
  }
  return taps;
}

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
    NumberPlaybackBlock(s->Loop, GeneratorBlock(*s, 0));
    const int16_t* samples = GeneratorBlock(*s, 0);
    played.insert(played.end(), samples, samples + BlockSamplesConst);
  }
  const double a = c.highPassHz > 0 ? 1 / (1 + 2 * std::numbers::pi * c.highPassHz / SampleRateHz) : 1;
  auto playedAt = [&](int64_t sample) {
    return sample >= 0 && sample < static_cast<int64_t>(played.size()) ? played[sample] * c.gain : 0;
  };
  const auto taps = ResamplerTaps();
  std::vector<int16_t> heard(played.size());
  std::array<double, 2> x1{}, y{};
  for (size_t i = 0; i < heard.size(); ++i) {
    const int64_t from = static_cast<int64_t>(i) - 2 * c.delayFrames;
    double x = playedAt(from);
    if (c.resampled) {
      x = 0;
      for (int k = -ResamplerReach; k <= ResamplerReach; ++k) x += taps[k + ResamplerReach] * playedAt(from - 2 * k);
    }
    const int ch = static_cast<int>(i % 2);
    y[ch] = c.highPassHz > 0 ? a * (y[ch] + x - x1[ch]) : x;
    x1[ch] = x;
    heard[i] = static_cast<int16_t>(std::lrint(y[ch]));
  }
  for (size_t at = 0; at + BlockSamplesConst <= heard.size(); at += BlockSamplesConst) {
    NumberCaptureBlock(s->Loop, heard.data() + at);
  }
  if (s->Loop.Marker != LoopMarkerState::Found) return std::nullopt;
  return s->Loop.OffsetFrames;
}

class LoopMarkerSearch : public ::testing::TestWithParam<LoopCase> {};

// Found to the sample, wherever the click falls in a block; a high-pass that
// takes most of the 10 Hz tone away makes the tone's end a sudden edge, which
// must not pass for the click; a resampler's ringing before the click must
// not hide it, and its peak is the click's place; a loop that carries
// nothing finds nothing.
TEST_P(LoopMarkerSearch, FindsTheClickToTheSample) { EXPECT_EQ(OffsetFound(GetParam()), GetParam().offset); }

INSTANTIATE_TEST_SUITE_P(Table, LoopMarkerSearch,
                         ::testing::Values(LoopCase{"NoDelay", 0, 1, 0, 0}, LoopCase{"OneFrame", 1, 1, 0, 1},
                                           LoopCase{"ClickOnABlockEdge", 2205, 1, 0, 2205},
                                           LoopCase{"SecondClickInTheNextBlock", 4000, 1, 0, 4000},
                                           LoopCase{"SevenBlocks", 7 * BlockFramesConst + 13, 1, 0,
                                                    7 * BlockFramesConst + 13},
                                           LoopCase{"QuietLoopWithHighPass", 4567, 0.01, 60, 4567},
                                           LoopCase{"CaptureOpenedLater", -3000, 1, 0, -3000},
                                           LoopCase{"ThroughAResampler", 3578, 1, 0, 3578, true},
                                           LoopCase{"SilentLoop", 100, 0, 0, std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(LoopMarker, MarkerBlocksAreSilenceThenTwoOppositeClicks) {
  auto s = DefaultState();
  SetGeneratorMode(*s, GeneratorMode::Sine);
  s->FreqL = s->FreqR = 1000;
  s->Loop.PlaybackBlocks = 40;
  EXPECT_EQ(SendLoopMarker(s->Loop), 40 + LoopMarkerBlocks);
  std::vector<int> nonZero;
  for (int block = 0; block < LoopMarkerBlocks; ++block) {
    FillGeneratorBlock(*s, 0);
    NumberPlaybackBlock(s->Loop, GeneratorBlock(*s, 0));
    const int16_t* samples = GeneratorBlock(*s, 0);
    for (int i = 0; i < BlockSamplesConst; ++i) {
      if (samples[i] != 0) nonZero.push_back(block * BlockSamplesConst + i);
    }
  }
  const int click = 2 * BlockSamplesConst + 2 * LoopClickFrame, twin = click + 2 * LoopClickGap;
  EXPECT_EQ(nonZero, (std::vector<int>{click, click + 1, twin, twin + 1}));
  EXPECT_EQ(s->Loop.Marker, LoopMarkerState::Listening);
  FillGeneratorBlock(*s, 0);
  NumberPlaybackBlock(s->Loop, GeneratorBlock(*s, 0));
  EXPECT_NE(GeneratorBlock(*s, 0)[100], 0);  // the tone again
  EXPECT_EQ(s->Loop.PlaybackBlocks, 44);
}

}  // namespace
}  // namespace brevanto::test
