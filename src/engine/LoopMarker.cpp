#include "engine/LoopMarker.h"

#include <algorithm>
#include <cmath>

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
// A click comes back spread over a few frames before and after its peak
// (a sound server's resampler rings on both sides). Its first loud frame
// is judged against the quiet before this many frames; its peak, the
// frame reported, lies within that many frames after the first loud one.
constexpr int ClickSpread = 64;
// The second click is looked for this far either side of its place.
constexpr int PeakSpan = 8;
constexpr int Frames = BlockFramesConst;

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void WriteMarkerBlock(int16_t* out, int64_t index) {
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

int PeakFrame(const LoopTrack& loop, int from, int to) {
  return static_cast<int>(std::max_element(loop.Heard.begin() + from, loop.Heard.begin() + to) - loop.Heard.begin());
}

float PeakOf(const LoopTrack& loop, int from, int to) { return loop.Heard[PeakFrame(loop, from, to)]; }

// A click peaking at `peak`: it has died away halfway to its twin, which
// follows LoopClickGap frames later. A tone that starts after silence has
// neither.
bool IsMarkerClick(const LoopTrack& loop, int peak) {
  const float height = loop.Heard[peak];
  const int twin = peak + LoopClickGap;
  if (ClickRatio * PeakOf(loop, peak + LoopClickGap / 2, twin - ClickSpread) > height) return false;
  return PeakOf(loop, twin - PeakSpan, twin + PeakSpan) >= height / 2;
}

// The peak of the marker's first click when its first loud frame lies in
// the middle block of Heard, judged with the block before it (the quiet)
// and the block after it (the twin), as a frame of Heard; -1 when there is
// none.
int FindClick(const LoopTrack& loop) {
  std::array<float, HeardChunks> chunkPeak{};
  for (int c = 0; c < HeardChunks; ++c) chunkPeak[c] = PeakOf(loop, c * Chunk, (c + 1) * Chunk);
  for (int at = Frames; at < 2 * Frames; ++at) {
    const float v = loop.Heard[at];
    if (v < LeastClick) continue;
    const int quietEnd = at - ClickSpread;
    const int chunk = quietEnd / Chunk;
    float quiet = *std::max_element(chunkPeak.begin() + chunk - QuietChunks, chunkPeak.begin() + chunk);
    if (quietEnd > chunk * Chunk) quiet = std::max(quiet, PeakOf(loop, chunk * Chunk, quietEnd));
    if (v < ClickRatio * quiet) continue;
    const int peak = PeakFrame(loop, at, at + ClickSpread + PeakSpan);
    if (IsMarkerClick(loop, peak)) return peak;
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

int64_t LastCaptureBlockBefore(const LoopTrack& loop, int64_t block, int marginFrames) {
  const int64_t frame = block * Frames + loop.OffsetFrames - marginFrames;
  return FloorDiv(frame, Frames) - 1;
}

void PlanTone(LoopTrack& loop, int64_t block, float hz) {
  loop.PlannedBlock = std::max<int64_t>(block, 0);
  loop.PlannedHz = hz;
}

void CancelPlannedTone(LoopTrack& loop) { loop.PlannedBlock = -1; }

void TakePlannedTone(LoopTrack& loop, GeneratorState& generator) {
  if (loop.PlannedBlock < 0 || loop.PlaybackBlocks < loop.PlannedBlock) return;
  generator.FreqL = loop.PlannedHz;
  generator.FreqR = loop.PlannedHz;
  loop.PlannedBlock = -1;
}

void NumberPlaybackBlock(LoopTrack& loop, int16_t* block) {
  const int64_t index = loop.PlaybackBlocks++ - loop.MarkerBlock;
  const bool sending = loop.Marker == LoopMarkerState::Sending || loop.Marker == LoopMarkerState::Listening;
  if (!sending || index < 0 || index >= LoopMarkerBlocks) return;
  WriteMarkerBlock(block, index);
  // Nothing heard before the marker's first block was queued can hold it.
  if (index == 0) loop.Marker = LoopMarkerState::Listening;
}

void NumberCaptureBlock(LoopTrack& loop, const int16_t* block) {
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

void WatchLoopBreaks(LoopTrack& loop, const DeviceState& devices, const TickPorts& ports) {
  uint32_t xruns = 0;
  if (ports.Playback && devices.PlaybackOpen) xruns += ports.Playback->Underruns();
  if (ports.Capture && devices.RecDeviceOpen[2]) xruns += ports.Capture->Overruns(2);
  if (xruns == loop.SeenXruns) return;
  loop.SeenXruns = xruns;
  ++loop.Breaks;
}

void RestartPlaybackCount(LoopTrack& loop) {
  loop.PlaybackBlocks = 0;
  ++loop.Breaks;
  CancelLoopMarker(loop);
  CancelPlannedTone(loop);
}

void RestartCaptureCount(LoopTrack& loop) {
  loop.CaptureBlocks = 0;
  ++loop.Breaks;
  CancelLoopMarker(loop);
}

}  // namespace brevanto
