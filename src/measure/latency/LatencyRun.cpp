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

LatencyMeasurement MeasurementOf(const std::optional<double>& delay, bool timingKnown,
                                 const report::StreamWait& playback, const report::StreamWait& recording) {
  LatencyMeasurement m;
  m.TimingKnown = timingKnown;
  if (delay) {
    m.PathMs = Ms(*delay);
    m.RoundTripMs = *m.PathMs;
    if (m.TimingKnown && playback.WaitMicros && recording.WaitMicros) {
      m.RoundTripMs += (*playback.WaitMicros + *recording.WaitMicros) / 1000;
    }
  }
  return m;
}

// The pair road's clicks: each has its lead-in of silence and the longest
// round trip to itself, so the window [k, k + 1) x ClickSpacing holds
// click k and all that can come back of it.
constexpr int64_t ClickSpacing = LeadInFrames + LatencyRun::MaxDelayFrames;
// As the report's stamp: late enough for a sound server's delays to be right.
constexpr int64_t PairStampFrames = SampleRateHz * 3 / 2;

std::shared_ptr<const std::vector<float>> ClickTrain(int clicks) {
  auto s = std::make_shared<std::vector<float>>(static_cast<size_t>(2 * clicks * ClickSpacing), 0.0f);
  for (int k = 0; k < clicks; ++k) {
    const auto at = static_cast<size_t>(2 * (LeadInFrames + k * ClickSpacing));
    (*s)[at] = (*s)[at + 1] = static_cast<float>(ClickLevel / 32768.0);
  }
  return s;
}

// `frames` capture frames from frame `start` on, as the 16-bit samples the
// stream carried; frames before the capture's first are silence.
std::vector<int16_t> CaptureWindow(const DuplexRun& run, int64_t start, int64_t frames) {
  const int64_t before = std::clamp<int64_t>(-start, 0, frames);
  std::vector<int16_t> window(static_cast<size_t>(2 * before), int16_t{0});
  for (float v : run.Captured(frames - before, start + before)) {
    window.push_back(static_cast<int16_t>(std::clamp(std::lrint(v * 32768.0), -32768L, 32767L)));
  }
  return window;
}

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
  Finish(MeasurementOf(delay, offset.has_value(), playback_, recording_));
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

OpenStatus PairLatencyRun::Start(int playback, int recording, const ChannelPair& outPair, const ChannelPair& inPair,
                                 double volume, const BufferRequest& buffering) {
  if (duplex_) return {};
  DuplexPlan plan;
  plan.Format = {static_cast<uint32_t>(SampleRateHz), SampleFormat::S16, 2};
  plan.OutPair = outPair;
  plan.InPair = inPair;
  plan.Stimulus = ClickTrain(count_ + 1);
  plan.Volume = volume;
  plan.CaptureFrames = (count_ + 1) * ClickSpacing + OffsetRoomFrames;
  plan.StampFrames = PairStampFrames;
  plan.BufferMicros = buffering.BufferMicros;
  plan.PeriodMicros = buffering.PeriodMicros;
  OpenResult<DuplexRun> opened = layer_.OpenDuplex(playback, recording, plan);
  if (!opened.Device) return opened;
  duplex_ = std::move(opened.Device);
  captureFrames_ = plan.CaptureFrames;
  next_ = 0;
  done_.clear();
  failure_.reset();
  playback_ = recording_ = {};
  stall_.Start(0, clock_.NowMicros());
  return {};
}

void PairLatencyRun::Stop() { duplex_.reset(); }

double PairLatencyRun::Progress() const {
  return count_ > 0 ? std::min(1.0, static_cast<double>(done_.size()) / count_) : 1.0;
}

void PairLatencyRun::Step() {
  if (!duplex_) return;
  duplex_->Pump();
  const DuplexProgress p = duplex_->Progress();
  if (p.Failure || stall_.Stalled(static_cast<uint64_t>(p.CapturedFrames), clock_.NowMicros())) {
    failure_ = p.Failure.value_or(StallWatch::Message);
    Stop();
    return;
  }
  playback_ = report::WaitBetween(p.PlaybackFirst, p.Playback);
  recording_ = report::WaitBetween(p.CaptureFirst, p.Capture);
  // Devices that can not tell when they played and recorded: once the
  // whole capture is in, it is taken as starting with the stimulus, as on
  // the tick.
  const bool whole = p.CapturedFrames >= captureFrames_;
  if (!p.OffsetFrames && !whole) return;
  const int64_t offset = p.OffsetFrames.value_or(0);
  while (next_ <= count_) {
    const int64_t start = offset + next_ * ClickSpacing;
    const int64_t in = std::clamp<int64_t>(p.CapturedFrames - start, 0, ClickSpacing);
    const std::optional<double> delay = FindClickDelay(CaptureWindow(*duplex_, start, in), 0, LeadInFrames);
    const bool complete =
        whole || in >= ClickSpacing || (delay && in >= LeadInFrames + static_cast<int64_t>(*delay) + AfterClickFrames);
    if (!complete) return;
    // The first click is the streams' start-up, as on the tick.
    if (next_ > 0) done_.push_back(MeasurementOf(delay, p.OffsetFrames.has_value(), playback_, recording_));
    ++next_;
  }
  Stop();
}

}  // namespace brevanto
