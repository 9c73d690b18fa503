#include "engine/StimulusTap.h"

#include <algorithm>
#include <cmath>

#include "engine/SignalFormat.h"
#include "engine/Tick.h"

namespace brevanto {

void StartStimulusTap(StimulusTap& tap, std::shared_ptr<const std::vector<int16_t>> stimulus, int slot,
                      int64_t captureLimitFrames, int stampBlock) {
  tap = StimulusTap{};
  tap.Stimulus = std::move(stimulus);
  tap.Slot = slot;
  tap.CaptureLimitFrames = captureLimitFrames;
  tap.StampBlock = stampBlock;
  // Reserved now, so the tick never allocates while it keeps blocks.
  tap.Capture.reserve(static_cast<size_t>(2 * captureLimitFrames));
  tap.Active = true;
}

void StopStimulusTap(StimulusTap& tap) { tap.Active = false; }

bool FillStimulusBlock(StimulusTap& tap, int b, int16_t* out) {
  if (!tap.Active) return false;
  const auto total = static_cast<int64_t>(tap.Stimulus->size() / 2);
  const int64_t from = std::min(tap.QueuedFrames, total);
  const int64_t frames = std::min<int64_t>(BlockFramesConst, total - from);
  const auto first = tap.Stimulus->begin() + 2 * from;
  std::copy(first, first + 2 * frames, out);
  std::fill(out + 2 * frames, out + BlockSamplesConst, int16_t{0});
  if (tap.QueuedFrames == 0) tap.FirstBlock = b;
  tap.QueuedFrames += BlockFramesConst;
  return true;
}

void NoteStimulusPlayed(StimulusTap& tap, int b, const PlaybackPort& port) {
  // Blocks finish in the order queued; those before the stimulus's first
  // are the generator's.
  if (!tap.Active || tap.FirstBlock < 0 || (tap.PlayedBlocks == 0 && b != tap.FirstBlock)) return;
  const int index = tap.PlayedBlocks++;
  if (index == tap.StampBlock) {
    tap.PlayedMicros = port.PlayedAtMicros(b);
    tap.PlaybackTimingFirst = port.Timing();
  }
  tap.PlaybackTiming = port.Timing();
}

void KeepCapturedBlock(StimulusTap& tap, int slot, int b, const int16_t* in, const CapturePort& port) {
  if (!tap.Active || slot != tap.Slot || tap.QueuedFrames == 0) return;
  const auto kept = static_cast<int64_t>(tap.Capture.size() / 2);
  if (kept >= tap.CaptureLimitFrames) return;
  if (kept == static_cast<int64_t>(tap.StampBlock) * BlockFramesConst) {
    tap.RecordedMicros = port.RecordedAtMicros(slot, b);
    tap.CaptureTimingFirst = port.Timing(slot);
  }
  tap.CaptureTiming = port.Timing(slot);
  const int64_t frames = std::min<int64_t>(BlockFramesConst, tap.CaptureLimitFrames - kept);
  tap.Capture.insert(tap.Capture.end(), in, in + 2 * frames);
}

std::optional<int64_t> CaptureOffsetFrames(const StimulusTap& tap) {
  if (tap.PlayedMicros < 0 || tap.RecordedMicros < 0) return std::nullopt;
  // Both stamps are within a microsecond of their frame, far less than the
  // 22.7 us of one frame, so the rounded difference is exact. Both blocks
  // start the same number of frames in.
  const double frames = static_cast<double>(tap.PlayedMicros - tap.RecordedMicros) * SampleRateHz / 1e6;
  return static_cast<int64_t>(std::llround(frames));
}

}  // namespace brevanto
