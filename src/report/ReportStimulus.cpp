#include "report/ReportStimulus.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace brevanto::report {

namespace {

constexpr int64_t Ms(int64_t milliseconds) { return milliseconds * ReportRate / 1000; }

// The sweep's frequency grows e-fold every L seconds. With SweepStartHz x L
// a whole number (10 Hz x 0.3 s = 3), each harmonic of the sweep is the
// sweep itself, L ln k earlier and in the same phase.
constexpr double SweepL = 0.3;
int64_t SweepFrames() { return std::llround(SweepL * std::log(SweepEndHz / SweepStartHz) * ReportRate); }
// The tone runs 10 s in all: the glitch search looks at nearly all of it.
constexpr int64_t LoopCheckLength = Ms(1000);
constexpr int64_t ToneLength = Ms(9000);
// Ramps keep segment edges from clicking. The sweep starts an octave below
// the band and comes in slowly.
constexpr int64_t ToneRamp = Ms(5);
constexpr int64_t ImdRamp = Ms(20);
constexpr int64_t SweepRampIn = Ms(100);
constexpr int64_t SweepRampOut = Ms(5);

std::vector<Segment> MakeSchedule() {
  struct Step {
    SegmentKind Kind;
    const char* Name;
    int64_t GapBefore, Frames;
  };
  // The gaps after the sweeps hold their responses' tails.
  const Step steps[] = {
      {SegmentKind::LoopCheck, "Loop check", 0, LoopCheckLength},
      {SegmentKind::Tone, "Clock, glitches and distortion at 1 kHz", 0, ToneLength},
      {SegmentKind::SweepLeft, "Frequency response, left", Ms(200), SweepFrames()},
      {SegmentKind::SweepRight, "Frequency response, right", Ms(250), SweepFrames()},
      {SegmentKind::Silence, "Noise level", Ms(250), Ms(800)},
      {SegmentKind::QuietTone, "Dynamic range", 0, Ms(800)},
      {SegmentKind::Intermodulation, "Intermodulation", Ms(100), Ms(800)},
  };
  std::vector<Segment> schedule;
  int64_t at = 0;
  for (const Step& s : steps) {
    at += s.GapBefore;
    schedule.push_back({s.Kind, s.Name, at, s.Frames});
    at += s.Frames;
  }
  return schedule;
}

double Amplitude(double dbfs) { return std::pow(10.0, dbfs / 20); }

// Raised-cosine fade over `in` frames at the start and `out` at the end.
double Ramp(int64_t n, int64_t frames, int64_t in, int64_t out) {
  auto rise = [](double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * x); };
  if (n < in) return rise(static_cast<double>(n) / in);
  if (n >= frames - out) return rise(static_cast<double>(frames - n) / out);
  return 1;
}

enum class Channels { Left, Right, Both };

// The stimulus before rounding to 16 bits, full scale 1.
struct Mix {
  std::vector<double> Left, Right;
  void Put(int64_t n, double value, Channels channels) {
    if (channels != Channels::Right) Left[static_cast<size_t>(n)] += value;
    if (channels != Channels::Left) Right[static_cast<size_t>(n)] += value;
  }
};

int16_t ToSample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * FullScale)); }

void AddTone(Mix& mix, int64_t start, int64_t frames, double hz, double amplitude, int64_t ramp) {
  const double step = 2 * std::numbers::pi * hz / ReportRate;
  for (int64_t n = 0; n < frames; ++n) {
    mix.Put(start + n, amplitude * Ramp(n, frames, ramp, ramp) * std::sin(step * static_cast<double>(n)),
            Channels::Both);
  }
}

void AddSweep(Mix& mix, const Segment& segment, Channels channel) {
  const double l = SweepTimeConstant();
  const double a = Amplitude(SweepDbfs);
  for (int64_t n = 0; n < segment.Frames; ++n) {
    const double t = static_cast<double>(n) / ReportRate;
    const double phase = 2 * std::numbers::pi * SweepStartHz * l * std::expm1(t / l);
    mix.Put(segment.Start + n, a * Ramp(n, segment.Frames, SweepRampIn, SweepRampOut) * std::sin(phase), channel);
  }
}

void AddIntermodulation(Mix& mix, const Segment& segment) {
  const double high = Amplitude(ImdPeakDbfs) / (ImdRatio + 1);
  AddTone(mix, segment.Start, segment.Frames, ImdLowHz, ImdRatio * high, ImdRamp);
  AddTone(mix, segment.Start, segment.Frames, ImdHighHz, high, ImdRamp);
}

}  // namespace

const std::vector<Segment>& ReportSchedule() {
  static const std::vector<Segment> schedule = MakeSchedule();
  return schedule;
}

const Segment& FindSegment(SegmentKind kind) {
  for (const Segment& s : ReportSchedule()) {
    if (s.Kind == kind) return s;
  }
  throw std::logic_error("the report's schedule lacks a segment");
}

int64_t StimulusFrames() {
  const int64_t end = ReportSchedule().back().End();
  return (end + BlockFrames - 1) / BlockFrames * BlockFrames;
}

int64_t CaptureFrames() { return StimulusFrames() + MaxLatencyFrames; }

// The loop check looks at the tone, which plays on through the next
// segment: after the longest latency, and for a second beyond it, to see a
// slower loop's tone arrive.
int64_t LoopCheckFrames() { return MaxLatencyFrames + Ms(1000); }

double SweepTimeConstant() { return SweepL; }

Stimulus MakeStimulus() {
  const auto frames = static_cast<size_t>(StimulusFrames());
  Mix mix{std::vector<double>(frames), std::vector<double>(frames)};
  const Segment& check = FindSegment(SegmentKind::LoopCheck);
  // The loop check's tone goes straight on into the long tone: one sine.
  const int64_t toneFrames = FindSegment(SegmentKind::Tone).End() - check.Start;
  AddTone(mix, check.Start, toneFrames, ToneHz, Amplitude(ToneDbfs), ToneRamp);
  AddSweep(mix, FindSegment(SegmentKind::SweepLeft), Channels::Left);
  AddSweep(mix, FindSegment(SegmentKind::SweepRight), Channels::Right);
  const Segment& quiet = FindSegment(SegmentKind::QuietTone);
  AddTone(mix, quiet.Start, quiet.Frames, ToneHz, Amplitude(QuietToneDbfs), ToneRamp);
  AddIntermodulation(mix, FindSegment(SegmentKind::Intermodulation));
  Stimulus s;
  s.Samples.resize(2 * frames);
  for (size_t n = 0; n < frames; ++n) {
    s.Samples[2 * n] = ToSample(mix.Left[n]);
    s.Samples[2 * n + 1] = ToSample(mix.Right[n]);
  }
  return s;
}

}  // namespace brevanto::report
