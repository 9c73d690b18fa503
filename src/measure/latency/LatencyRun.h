#pragma once
// The loop's round-trip latency, measured a few times in a row after one
// that warms the streams up and is not counted: each time a
// click after silence, played through the generator's blocks, found again
// in what the recording device of slot 2 brought back. The devices' own
// time stamps place both streams on one time line, so each measurement
// holds the path from converter to converter; the time frames wait in the
// streams on either side is added to make the round trip a program sees.
// Driven from a 100 ms timer on the thread that made it, as ReportRun is.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/DeviceLayer.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/StallWatch.h"
#include "report/StreamBuffering.h"

namespace brevanto {

// Where a click played at stimulus frame `clickFrame` came back, in frames
// after it was played (to a fraction of a frame), from a capture whose
// first frame was recorded `offset` frames before the stimulus's first
// frame was played. It is looked for from 50 ms before that time, as the
// devices' delays may be that far off; the capture before is the loop's
// silence, and the click must rise well above it and above -50 dBFS.
// Nothing when it does not. Pure; any thread.
std::optional<double> FindClickDelay(std::span<const int16_t> capture, int64_t offset, int64_t clickFrame);

struct LatencyMeasurement {
  // Nothing when the click did not come back.
  std::optional<double> PathMs;  // converter to converter
  double RoundTripMs = 0;        // hand-over to hand-back: PathMs and the streams' waits
  // The devices told when they played and recorded; otherwise the path
  // includes the time between starting to record and starting to play.
  bool TimingKnown = false;
};

class LatencyRun {
 public:
  static constexpr int Slot = 2;
  // The longest round trip looked for.
  static constexpr int64_t MaxDelayFrames = 2 * SampleRateHz;

  LatencyRun(Engine& engine, int count);

  // Starts the first measurement; both devices must be open, else nothing
  // starts and the reason is returned.
  std::optional<std::string> Start();
  // The 100 ms step: ends a measurement once its click is back or its time
  // is up, and starts the next.
  void Step();
  void Stop();

  bool Running() const { return running_; }
  double Progress() const;
  const std::vector<LatencyMeasurement>& Measurements() const { return done_; }
  // As the streams told during the last measurement.
  const report::StreamWait& PlaybackWait() const { return playback_; }
  const report::StreamWait& RecordingWait() const { return recording_; }

 private:
  void Begin();
  void Finish(const LatencyMeasurement& m);

  Engine& engine_;
  int count_;
  std::shared_ptr<const std::vector<int16_t>> stimulus_;
  bool running_ = false;
  bool warmedUp_ = false;
  std::vector<LatencyMeasurement> done_;
  report::StreamWait playback_, recording_;
};

// The same measurements on a chosen pair of output and input channels, on
// the measurement road (FormatStreams.h) at 44.1 kHz 16-bit, as the tick
// can play and record channels 1,2 only. Its stimulus is fixed before it
// plays, so the clicks, the first one not counted, come at a fixed spacing
// that leaves each the longest round trip looked for: a measurement takes
// 2.3 s whatever the loop's latency. Driven from a 100 ms step on the
// thread that made it.
class PairLatencyRun {
 public:
  // `layer` and `clock` are the workbench's; both outlive the run.
  PairLatencyRun(DeviceLayer& layer, Clock& clock, int count) : layer_(layer), clock_(clock), count_(count) {}

  // Opens both streams on the listed devices and starts playing. A refusal
  // comes back with the device's code (DeviceBadFormat: a channel pair
  // past the device's channels, naming how many it has) and nothing
  // starts. `volume`: 0..1.
  OpenStatus Start(int playback, int recording, const ChannelPair& outPair, const ChannelPair& inPair,
                   double volume = 1, const BufferRequest& buffering = {});
  // Moves the streams and takes each click whose window is in.
  void Step();
  void Stop();

  bool Running() const { return duplex_ != nullptr; }
  double Progress() const;
  const std::vector<LatencyMeasurement>& Measurements() const { return done_; }
  const report::StreamWait& PlaybackWait() const { return playback_; }
  const report::StreamWait& RecordingWait() const { return recording_; }
  // Why the streams stopped before every click was taken; nothing when
  // they did not.
  const std::optional<std::string>& Failure() const { return failure_; }

 private:
  DeviceLayer& layer_;
  Clock& clock_;
  int count_;
  std::unique_ptr<DuplexRun> duplex_;
  int64_t captureFrames_ = 0;
  int next_ = 0;  // the click looked for next; 0 is the one not counted
  StallWatch stall_;
  std::vector<LatencyMeasurement> done_;
  report::StreamWait playback_, recording_;
  std::optional<std::string> failure_;
};

}  // namespace brevanto
