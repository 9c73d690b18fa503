#include "engine/LoopMarker.h"

#include <algorithm>
#include <cmath>

#include "engine/Blocks.h"

namespace brevanto {

namespace {

constexpr int16_t Click = 32767;
// A click must stand this far above everything heard in the 50 ms before
// it, and above this level at least: far above any noise floor, and far
// above the edge of a tone that stops where the silence starts, even when
// the loop's high-pass has taken most of that tone away.
constexpr float ClickRatio = 8;
constexpr float LeastClick = 64;
// The quiet before a click is judged in chunks: 9 to 10 chunks, 50 to 56 ms.
constexpr int Chunk = 245;
constexpr int QuietChunks = 9;
constexpr int HeardChunks = 3 * BlockFramesConst / Chunk;
// The click's peak lies within a few frames of its first loud frame, even
// through a low-pass; the second click is looked for as far either side.
constexpr int PeakSpan = 8;
constexpr int Frames = BlockFramesConst;

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void WriteMarkerBlock(SignalState& s, int b, int64_t index) {
  int16_t* out = GeneratorBlock(s, b);
  std::fill(out, out + BlockSamplesConst, int16_t{0});
  if (index != LoopMarkerBlocks - 1) return;
  for (int channel = 0; channel < 2; ++channel) {
    out[2 * LoopClickFrame + channel] = Click;
    out[2 * (LoopClickFrame + LoopClickGap) + channel] = -Click;
  }
}

// How loud each frame is: the louder channel through a DC blocker (a
// sound card's offset is no click), whose state runs on from block to block.
void StoreHeard(LoopTrack& loop, const int16_t* block) {
  constexpr float Pole = 0.995f;
  std::copy(loop.Heard.begin() + Frames, loop.Heard.end(), loop.Heard.begin());
  float* heard = loop.Heard.data() + 2 * Frames;
  for (int i = 0; i < Frames; ++i) {
    float louder = 0;
    for (int c = 0; c < 2; ++c) {
      const float x = block[2 * i + c];
      loop.DcBlock[c] = x - loop.DcInput[c] + Pole * loop.DcBlock[c];
      loop.DcInput[c] = x;
      louder = std::max(louder, std::fabs(loop.DcBlock[c]));
    }
    heard[i] = louder;
  }
  loop.HeardBlocks = std::min(loop.HeardBlocks + 1, 3);
}

float PeakOf(const LoopTrack& loop, int from, int to) {
  return *std::max_element(loop.Heard.begin() + from, loop.Heard.begin() + to);
}

// A click at `at` whose twin follows LoopClickGap frames later.
bool HasTwin(const LoopTrack& loop, int at) {
  const float peak = PeakOf(loop, at, at + PeakSpan);
  const int twin = at + LoopClickGap;
  return PeakOf(loop, twin - PeakSpan, twin + PeakSpan) >= peak / 2;
}

// The first click of the marker in the middle block of Heard, judged with
// the block before it (the quiet) and the block after it (the twin), as a
// frame of Heard; -1 when there is none.
int FindClick(const LoopTrack& loop) {
  std::array<float, HeardChunks> chunkPeak{};
  for (int c = 0; c < HeardChunks; ++c) chunkPeak[c] = PeakOf(loop, c * Chunk, (c + 1) * Chunk);
  for (int at = Frames; at < 2 * Frames; ++at) {
    const int chunk = at / Chunk;
    float quiet = *std::max_element(chunkPeak.begin() + chunk - QuietChunks, chunkPeak.begin() + chunk);
    if (at > chunk * Chunk) quiet = std::max(quiet, PeakOf(loop, chunk * Chunk, at));
    const float v = loop.Heard[at];
    if (v >= LeastClick && v >= ClickRatio * quiet && HasTwin(loop, at)) return at;
  }
  return -1;
}

}  // namespace

int64_t SendLoopMarker(LoopTrack& loop) {
  loop.Marker = LoopMarkerState::Sending;
  loop.MarkerBlock = loop.PlaybackBlocks;
  loop.HeardBlocks = 0;
  loop.DcInput = {};
  loop.DcBlock = {};
  return loop.MarkerBlock + LoopMarkerBlocks;
}

void CancelLoopMarker(LoopTrack& loop) { loop.Marker = LoopMarkerState::None; }

int64_t FirstCaptureBlockHearing(const LoopTrack& loop, int64_t block, int marginFrames) {
  const int64_t frame = block * Frames + loop.OffsetFrames + marginFrames;
  return -FloorDiv(-frame, Frames);
}

void NumberPlaybackBlock(SignalState& s, int b) {
  LoopTrack& loop = s.Loop;
  const int64_t index = loop.PlaybackBlocks++ - loop.MarkerBlock;
  const bool sending = loop.Marker == LoopMarkerState::Sending || loop.Marker == LoopMarkerState::Listening;
  if (!sending || index < 0 || index >= LoopMarkerBlocks) return;
  WriteMarkerBlock(s, b, index);
  // Nothing heard before the marker's first block was queued can hold it.
  if (index == 0) loop.Marker = LoopMarkerState::Listening;
}

void NumberCaptureBlock(SignalState& s, const int16_t* block) {
  LoopTrack& loop = s.Loop;
  const int64_t number = loop.CaptureBlocks++;

  if (loop.Marker != LoopMarkerState::Listening) return;
  StoreHeard(loop, block);
  if (loop.HeardBlocks < 3) return;
  const int at = FindClick(loop);
  if (at < 0) return;
  // Heard holds blocks number - 2 .. number.
  const int64_t heardFrame = (number - 2) * Frames + at;
  const int64_t playedFrame = (loop.MarkerBlock + LoopMarkerBlocks - 1) * Frames + LoopClickFrame;
  loop.OffsetFrames = heardFrame - playedFrame;
  loop.Marker = LoopMarkerState::Found;
}

void WatchLoopBreaks(SignalState& s, const TickPorts& ports) {
  uint32_t xruns = 0;
  if (ports.Playback && s.PlaybackOpen) xruns += ports.Playback->Underruns();
  if (ports.Capture && s.RecDeviceOpen[2]) xruns += ports.Capture->Overruns(2);
  if (xruns == s.Loop.SeenXruns) return;
  s.Loop.SeenXruns = xruns;
  ++s.Loop.Breaks;
}

void RestartPlaybackCount(SignalState& s) {
  s.Loop.PlaybackBlocks = 0;
  ++s.Loop.Breaks;
  CancelLoopMarker(s.Loop);
}

void RestartCaptureCount(SignalState& s) {
  s.Loop.CaptureBlocks = 0;
  ++s.Loop.Breaks;
  CancelLoopMarker(s.Loop);
}

}  // namespace brevanto
