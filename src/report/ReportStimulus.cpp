#include "report/ReportStimulus.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <random>
#include <stdexcept>

namespace brevanto::report {

namespace {

// Frames at `rate`, rounded down as the schedule always was at 44.1 kHz.
int64_t Ms(int64_t milliseconds, int rate) { return milliseconds * rate / 1000; }

// The sweep's frequency grows e-fold every L seconds. With SweepStartHz x L
// a whole number (10 Hz x 0.3 s = 3), each harmonic of the sweep is the
// sweep itself, L ln k earlier and in the same phase.
constexpr double SweepL = 0.3;
int64_t SweepFrames(int rate) { return std::llround(SweepL * std::log(SweepTopHz(rate) / SweepStartHz) * rate); }
// The tone runs 10 s in all: the glitch search looks at nearly all of it.
constexpr int64_t LoopCheckMs = 1000;
constexpr int64_t ToneMs = 9000;
// Ramps keep segment edges from clicking. The sweep starts an octave below
// the band and comes in slowly.
constexpr int64_t ToneRampMs = 5;
constexpr int64_t ImdRampMs = 20;
constexpr int64_t SweepRampInMs = 100;
constexpr int64_t SweepRampOutMs = 5;

std::vector<Segment> MakeSchedule(int rate) {
  struct Step {
    SegmentKind Kind;
    const char* Name;
    int64_t GapBefore, Frames;
  };
  const auto ms = [rate](int64_t milliseconds) { return Ms(milliseconds, rate); };
  // The gaps after the sweeps hold their responses' tails.
  const Step steps[] = {
      {SegmentKind::LoopCheck, "Loop check", 0, ms(LoopCheckMs)},
      {SegmentKind::Tone, "Clock, glitches and distortion at 1 kHz", 0, ms(ToneMs)},
      {SegmentKind::SweepLeft, "Frequency response, left", ms(200), SweepFrames(rate)},
      {SegmentKind::SweepRight, "Frequency response, right", ms(250), SweepFrames(rate)},
      {SegmentKind::Silence, "Noise level", ms(250), ms(800)},
      {SegmentKind::QuietTone, "Dynamic range", 0, ms(800)},
      {SegmentKind::Intermodulation, "Intermodulation", ms(100), ms(800)},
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

// The stimulus before rounding to its format, full scale 1.
struct Mix {
  int Rate;
  std::vector<double> Left, Right;
  void Put(int64_t n, double value, Channels channels) {
    if (channels != Channels::Right) Left[static_cast<size_t>(n)] += value;
    if (channels != Channels::Left) Right[static_cast<size_t>(n)] += value;
  }
};

int16_t ToSample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * FullScale)); }

// Rounds to `bits` with triangular dither one LSB either way: the error is
// then noise of a fixed level, not distortion that follows the signal.
class Quantiser {
 public:
  explicit Quantiser(int bits) : top_(std::ldexp(1.0, bits - 1) - 1), shift_(32 - bits) {}
  int64_t Level(double v) {
    const double dithered = std::clamp(v, -1.0, 1.0) * top_ + Uniform() - Uniform();
    return std::clamp<int64_t>(std::llround(dithered), static_cast<int64_t>(-top_) - 1, static_cast<int64_t>(top_));
  }
  int32_t Wide(double v) { return static_cast<int32_t>(static_cast<uint32_t>(Level(v)) << shift_); }

 private:
  // From the generator's bits alone: the distributions' results differ
  // between standard libraries, the generator's do not.
  double Uniform() { return static_cast<double>(random_() >> 11) * 0x1p-53; }
  std::mt19937_64 random_{23};
  double top_;
  int shift_;
};

void AddTone(Mix& mix, int64_t start, int64_t frames, double hz, double amplitude, int64_t ramp) {
  const double step = 2 * std::numbers::pi * hz / mix.Rate;
  for (int64_t n = 0; n < frames; ++n) {
    mix.Put(start + n, amplitude * Ramp(n, frames, ramp, ramp) * std::sin(step * static_cast<double>(n)),
            Channels::Both);
  }
}

void AddSweep(Mix& mix, const Segment& segment, Channels channel) {
  const double l = SweepTimeConstant();
  const double a = Amplitude(SweepDbfs);
  const int64_t in = Ms(SweepRampInMs, mix.Rate), out = Ms(SweepRampOutMs, mix.Rate);
  for (int64_t n = 0; n < segment.Frames; ++n) {
    const double t = static_cast<double>(n) / mix.Rate;
    const double phase = 2 * std::numbers::pi * SweepStartHz * l * std::expm1(t / l);
    mix.Put(segment.Start + n, a * Ramp(n, segment.Frames, in, out) * std::sin(phase), channel);
  }
}

void AddIntermodulation(Mix& mix, const Segment& segment) {
  const double high = Amplitude(ImdPeakDbfs) / (ImdRatio + 1);
  const int64_t ramp = Ms(ImdRampMs, mix.Rate);
  AddTone(mix, segment.Start, segment.Frames, ImdLowHz, ImdRatio * high, ramp);
  AddTone(mix, segment.Start, segment.Frames, ImdHighHz, high, ramp);
}

void Quantise(const Mix& mix, Stimulus& s) {
  const size_t frames = mix.Left.size();
  const Format& f = s.Of;
  if (f.Float) {
    s.Floats.resize(2 * frames);
    for (size_t n = 0; n < frames; ++n) {
      s.Floats[2 * n] = static_cast<float>(mix.Left[n]);
      s.Floats[2 * n + 1] = static_cast<float>(mix.Right[n]);
    }
  } else if (f.Bits == 16 && f.Rate == ReportRate) {
    s.Samples.resize(2 * frames);
    for (size_t n = 0; n < frames; ++n) {
      s.Samples[2 * n] = ToSample(mix.Left[n]);
      s.Samples[2 * n + 1] = ToSample(mix.Right[n]);
    }
  } else if (f.Bits == 16) {
    Quantiser q(16);
    s.Samples.resize(2 * frames);
    for (size_t n = 0; n < frames; ++n) {
      s.Samples[2 * n] = static_cast<int16_t>(q.Level(mix.Left[n]));
      s.Samples[2 * n + 1] = static_cast<int16_t>(q.Level(mix.Right[n]));
    }
  } else {
    Quantiser q(f.Bits);
    s.Wide.resize(2 * frames);
    for (size_t n = 0; n < frames; ++n) {
      s.Wide[2 * n] = q.Wide(mix.Left[n]);
      s.Wide[2 * n + 1] = q.Wide(mix.Right[n]);
    }
  }
}

}  // namespace

std::string Format::Text() const {
  return std::to_string(Rate) + " Hz, " + std::to_string(Float ? 32 : Bits) + "-bit" + (Float ? " float" : "");
}

std::string Format::Name() const { return Float ? "f32" : "s" + std::to_string(Bits); }

void CheckFormat(const Format& format) {
  if (format.Rate < LowestRate || format.Rate > HighestRate) {
    throw std::invalid_argument("the report runs at " + std::to_string(LowestRate) + " to " +
                                std::to_string(HighestRate) + " Hz, not " + std::to_string(format.Rate));
  }
  if (!format.Float && format.Bits != 16 && format.Bits != 24 && format.Bits != 32) {
    throw std::invalid_argument("the report makes 16, 24 or 32-bit samples, not " + std::to_string(format.Bits));
  }
}

int64_t BlockFramesAt(int rate) { return rate / 10; }
int64_t MaxLatencyFramesAt(int rate) { return 2 * static_cast<int64_t>(rate); }

double SweepTopHz(int rate) { return std::max(std::min(SweepEndHz, 0.46 * rate), 0.45 * rate); }

const std::vector<Segment>& ReportSchedule(int rate) {
  // Map nodes never move, so a schedule handed out stays valid.
  static std::mutex lock;
  static std::map<int, std::vector<Segment>> schedules;
  const std::scoped_lock held(lock);
  auto [at, made] = schedules.try_emplace(rate);
  if (made) at->second = MakeSchedule(rate);
  return at->second;
}

const Segment& FindSegment(SegmentKind kind, int rate) {
  for (const Segment& s : ReportSchedule(rate)) {
    if (s.Kind == kind) return s;
  }
  throw std::logic_error("the report's schedule lacks a segment");
}

int64_t StimulusFrames(int rate) {
  const int64_t end = ReportSchedule(rate).back().End();
  const int64_t block = BlockFramesAt(rate);
  return (end + block - 1) / block * block;
}

int64_t CaptureFrames(int rate) { return StimulusFrames(rate) + MaxLatencyFramesAt(rate); }

// The loop check looks at the tone, which plays on through the next
// segment: after the longest latency, and for a second beyond it, to see a
// slower loop's tone arrive.
int64_t LoopCheckFrames(int rate) { return MaxLatencyFramesAt(rate) + Ms(1000, rate); }

double SweepTimeConstant() { return SweepL; }

double Stimulus::At(size_t i) const {
  if (!Samples.empty()) return Samples[i] / FullScale;
  if (!Wide.empty()) return Wide[i] / WideFullScale;
  return Floats[i];
}

Stimulus MakeStimulus(const Format& format) {
  CheckFormat(format);
  const int rate = format.Rate;
  const auto frames = static_cast<size_t>(StimulusFrames(rate));
  Mix mix{rate, std::vector<double>(frames), std::vector<double>(frames)};
  const Segment& check = FindSegment(SegmentKind::LoopCheck, rate);
  // The loop check's tone goes straight on into the long tone: one sine.
  const int64_t toneFrames = FindSegment(SegmentKind::Tone, rate).End() - check.Start;
  const int64_t toneRamp = Ms(ToneRampMs, rate);
  AddTone(mix, check.Start, toneFrames, ToneHz, Amplitude(ToneDbfs), toneRamp);
  AddSweep(mix, FindSegment(SegmentKind::SweepLeft, rate), Channels::Left);
  AddSweep(mix, FindSegment(SegmentKind::SweepRight, rate), Channels::Right);
  const Segment& quiet = FindSegment(SegmentKind::QuietTone, rate);
  AddTone(mix, quiet.Start, quiet.Frames, ToneHz, Amplitude(QuietToneDbfs), toneRamp);
  AddIntermodulation(mix, FindSegment(SegmentKind::Intermodulation, rate));
  Stimulus s;
  s.Of = format;
  Quantise(mix, s);
  return s;
}

}  // namespace brevanto::report
