#pragma once
// A measurement's own road to the devices, beside the tick's 16-bit 44.1 kHz
// streams: one playback and one capture stream opened at an exact
// StreamFormat (nothing resamples or converts), a stereo stimulus played on
// a chosen pair of output channels while a chosen pair of input channels is
// recorded, samples as floats at full scale +-1. Nothing here needs the
// engine's tick: the virtual devices move when pumped, on their clock; an
// ALSA run moves on an I/O thread of its own.
//
// Both streams tell when they played and recorded, on the monotonic clock,
// so the capture's offset to the playback is known (as the tick's streams
// give it for the report, StimulusTap.h).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/StreamFormat.h"
#include "engine/StreamTiming.h"

namespace brevanto {

// Two channels of a device, 0-based (the command line counts from 1).
using ChannelPair = std::array<int, 2>;

struct DuplexPlan {
  // Rate and sample format of both streams; Channels is left to the open,
  // which takes the fewest the device takes that hold both pairs.
  StreamFormat Format;
  ChannelPair OutPair{0, 1};
  ChannelPair InPair{0, 1};
  // Interleaved left, right; empty for a capture alone, which opens no
  // playback stream. Played from the first frame, silence after its end.
  std::shared_ptr<const std::vector<float>> Stimulus;
  // Scales the stimulus before it is quantised to the format (the window's
  // volume bar as a factor).
  double Volume = 1;
  // Capture frames kept; recording stops there.
  int64_t CaptureFrames = 0;
  // Capture frames counted from the first one read, and playback frames from
  // the first one written, whose times place the two streams on one time
  // line: taken a while in, when a sound server's streams tell their delays
  // right.
  int64_t StampFrames = 0;
  // The streams' buffer and period in microseconds; 0: the road's own.
  unsigned BufferMicros = 0;
  unsigned PeriodMicros = 0;
};

// Where a run stands.
struct DuplexProgress {
  int64_t CapturedFrames = 0;
  // Capture frames recorded before the stimulus's first frame was played;
  // nothing while (or when) the streams have not told.
  std::optional<int64_t> OffsetFrames;
  // The streams' buffering when the stamped frames were moved and now.
  StreamTiming PlaybackFirst, Playback, CaptureFirst, Capture;
  uint32_t Underruns = 0, Overruns = 0;
  // Set when the streams failed while running; the run then moves no more.
  std::optional<std::string> Failure;
};

class DuplexRun {
 public:
  virtual ~DuplexRun() = default;
  // Brings the run up to its present: the virtual devices process every
  // frame due on their clock; an ALSA run's thread moves on its own.
  virtual void Pump() = 0;
  virtual DuplexProgress Progress() const = 0;
  // `frames` frames of the input pair from frame `from` on, interleaved
  // (fewer when fewer are in, none that were taken).
  virtual std::vector<float> Captured(int64_t frames, int64_t from = 0) const = 0;
  // Every frame recorded since the last take, handed over and forgotten, so
  // a long recording holds no more than a step's audio.
  virtual std::vector<float> TakeCaptured() = 0;
  // The channel count both streams were opened with.
  virtual int Channels() const = 0;
};

// The fewest channels `takes` lists that hold every channel of the plan's
// pairs (at least 2); nothing when none does.
std::optional<int> ChannelsFor(const std::vector<int>& takes, const DuplexPlan& plan, bool playback);

// `frames` frames from frame `from` on of `kept`, interleaved pairs whose
// first is frame `first` of the recording.
std::vector<float> Slice(const std::vector<float>& kept, int64_t first, int64_t frames, int64_t from);

// "1,2" for channels {0, 1}.
std::string PairText(const ChannelPair& pair);

// Why a device that takes `range` can not hold `pair` (0-based): "channels
// 3,4: hw:1,0 has 2"; nothing when it can, or when it did not say.
std::optional<std::string> PairRefusal(const std::string& device, const FormatRange& range, const ChannelPair& pair);

}  // namespace brevanto
