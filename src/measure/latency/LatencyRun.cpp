#include "measure/latency/LatencyRun.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/StimulusTap.h"

namespace brevanto {

namespace {

// Silence first, so that what comes back before the click is the loop's
// own noise and nothing the generator played before.
constexpr int64_t LeadInFrames = 3 * BlockFramesConst;
constexpr int16_t ClickLevel = 29491;  // -0.9 dBFS
// Room in the capture for the frames recorded before the click's block was
// played: the devices' buffering, far less than a second.
constexpr int64_t OffsetRoomFrames = SampleRateHz;
// A click heard is taken once this much has come back after it, so that a
// later, larger echo of a ringing loop is not missed.
constexpr int64_t AfterClickFrames = SampleRateHz / 10;
constexpr double HeardFloor = 104;  // -50 dBFS
constexpr double AboveSilence = 4;  // 12 dB over the loudest of the silence
// A sound server's delays are estimates, a few milliseconds off either way:
// the click is looked for from a little before it can have come back.
constexpr int64_t EarlyFrames = SampleRateHz / 20;

double Ms(double frames) { return frames * 1000 / SampleRateHz; }

std::shared_ptr<const std::vector<int16_t>> ClickStimulus() {
  auto s = std::make_shared<std::vector<int16_t>>(static_cast<size_t>(2 * (LeadInFrames + LatencyRun::MaxDelayFrames)),
                                                  int16_t{0});
  (*s)[2 * LeadInFrames] = (*s)[2 * LeadInFrames + 1] = ClickLevel;
  return s;
}

int Magnitude(int16_t v) { return std::abs(static_cast<int>(v)); }

}  // namespace

std::optional<double> FindClickDelay(std::span<const int16_t> capture, int64_t offset, int64_t clickFrame) {
  const auto frames = static_cast<int64_t>(capture.size() / 2);
  const int64_t from = std::clamp<int64_t>(offset + clickFrame - EarlyFrames, 0, frames);
  int silence = 0;
  for (int64_t i = 0; i < 2 * from; ++i) silence = std::max(silence, Magnitude(capture[static_cast<size_t>(i)]));
  int64_t peak = -1;
  int loudest = 0;
  for (int64_t i = 2 * from; i < 2 * frames; ++i) {
    const int m = Magnitude(capture[static_cast<size_t>(i)]);
    if (m > loudest) {
      loudest = m;
      peak = i;
    }
  }
  if (peak < 0 || loudest < HeardFloor || loudest < AboveSilence * silence) return std::nullopt;
  // The peak between frames: a parabola through it and its neighbours on
  // the same channel.
  const int64_t frame = peak / 2;
  double shift = 0;
  if (frame > 0 && frame + 1 < frames) {
    const double a = Magnitude(capture[static_cast<size_t>(peak - 2)]);
    const double b = loudest;
    const double c = Magnitude(capture[static_cast<size_t>(peak + 2)]);
    const double curve = a - 2 * b + c;
    if (curve < 0) shift = std::clamp(0.5 * (a - c) / curve, -0.5, 0.5);
  }
  return static_cast<double>(frame - offset - clickFrame) + shift;
}

LatencyRun::LatencyRun(Engine& engine, int count) : engine_(engine), count_(count) {}

std::optional<std::string> LatencyRun::Start() {
  if (running_) return std::nullopt;
  {
    auto lock = engine_.Lock();
    const DeviceState& s = engine_.State();
    if (!s.PlaybackOpen) return "The playback device is not open.";
    if (!s.RecDeviceOpen[Slot]) return "The recording device is not open.";
  }
  if (!stimulus_) stimulus_ = ClickStimulus();
  done_.clear();
  warmedUp_ = false;
  running_ = true;
  Begin();
  return std::nullopt;
}

void LatencyRun::Begin() {
  auto lock = engine_.Lock();
  // Timed by the click's own block.
  StartStimulusTap(engine_.State().Tap, stimulus_, Slot, LeadInFrames + MaxDelayFrames + OffsetRoomFrames,
                   static_cast<int>(LeadInFrames / BlockFramesConst));
}

void LatencyRun::Stop() {
  if (!running_) return;
  auto lock = engine_.Lock();
  StopStimulusTap(engine_.State().Tap);
  engine_.State().Tap.Capture = {};
  running_ = false;
}

double LatencyRun::Progress() const {
  return count_ > 0 ? std::min(1.0, static_cast<double>(done_.size()) / count_) : 1.0;
}

void LatencyRun::Step() {
  if (!running_) return;
  std::vector<int16_t> capture;
  std::optional<int64_t> offset;
  int64_t limit = 0;
  {
    // Copied out, so the search holds the engine lock no longer than that.
    auto lock = engine_.Lock();
    const StimulusTap& tap = engine_.State().Tap;
    offset = CaptureOffsetFrames(tap);
    limit = tap.CaptureLimitFrames;
    const auto kept = static_cast<int64_t>(tap.Capture.size() / 2);
    // A device that can not tell when it played and recorded: once the
    // whole capture is in, it is taken as starting with the stimulus,
    // which it can only have done earlier.
    if (!offset && kept < limit) return;
    capture = tap.Capture;
    playback_ = report::WaitBetween(tap.PlaybackTimingFirst, tap.PlaybackTiming);
    recording_ = report::WaitBetween(tap.CaptureTimingFirst, tap.CaptureTiming);
  }
  const auto kept = static_cast<int64_t>(capture.size() / 2);
  const int64_t from = offset.value_or(0);
  const std::optional<double> delay = FindClickDelay(capture, from, LeadInFrames);
  const bool complete = kept >= limit || kept >= from + LeadInFrames + MaxDelayFrames ||
                        (delay && kept >= from + LeadInFrames + static_cast<int64_t>(*delay) + AfterClickFrames);
  if (!complete) return;
  LatencyMeasurement m;
  m.TimingKnown = offset.has_value();
  if (delay) {
    m.PathMs = Ms(*delay);
    m.RoundTripMs = *m.PathMs;
    if (m.TimingKnown && playback_.WaitMicros && recording_.WaitMicros) {
      m.RoundTripMs += (*playback_.WaitMicros + *recording_.WaitMicros) / 1000;
    }
  }
  Finish(m);
}

void LatencyRun::Finish(const LatencyMeasurement& m) {
  // The first is the streams' start-up, when a sound server's delays may
  // be far off: it is not counted.
  if (warmedUp_) {
    done_.push_back(m);
  } else {
    warmedUp_ = true;
  }
  if (static_cast<int>(done_.size()) >= count_) {
    Stop();
    return;
  }
  Begin();
}

}  // namespace brevanto
