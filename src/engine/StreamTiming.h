#pragma once
// What a device stream tells of its own buffering, so that a latency taken
// between the converters can be stated as the round trip a program sees:
// from handing a frame to the playback stream to getting it back from the
// capture stream.

#include <cstdint>
#include <optional>

namespace brevanto {

struct StreamTiming {
  // The stream's buffer and period as the device set them up, in frames;
  // 0 for a stream that has none (the built-in virtual devices), in which
  // no frame waits.
  int64_t BufferFrames = 0;
  int64_t PeriodFrames = 0;
  // Every frame the stream moved while it could tell its delay, and the
  // sum of how long each waited in it: from being handed over to being
  // played, or from being recorded to being handed back. Counted from the
  // stream's open, so two readings give the mean wait between them;
  // WaitedFrames is -1 for a stream that does not tell.
  int64_t WaitedFrames = -1;
  double WaitSumMicros = 0;

  bool Known() const { return WaitedFrames >= 0; }
};

// The mean wait of the frames a stream moved between two readings of it:
// 0 for a stream without buffers, nothing when it does not tell or moved
// nothing meanwhile.
inline std::optional<double> MeanWaitMicros(const StreamTiming& from, const StreamTiming& to) {
  if (!from.Known() || !to.Known()) return std::nullopt;
  if (to.BufferFrames == 0) return 0.0;
  const int64_t frames = to.WaitedFrames - from.WaitedFrames;
  if (frames <= 0) return std::nullopt;
  return (to.WaitSumMicros - from.WaitSumMicros) / static_cast<double>(frames);
}

}  // namespace brevanto
