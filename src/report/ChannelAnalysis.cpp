#include "report/ChannelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "report/Glitches.h"
#include "report/ToneAnalysis.h"

namespace brevanto::report {

namespace {

int64_t Ms(int64_t milliseconds, int rate) { return milliseconds * rate / 1000; }

// When the capture clock drifts, each frequency of the sweep comes back
// with the latency of the moment it was played, and the impulse's peak
// takes the mean of those weighted as its flat spectrum weighs them, evenly
// per hertz: for an exponential sweep, one time constant before its end.
int64_t SweepLatencyFrame(const Segment& sweep, int rate) {
  return sweep.End() - std::llround(SweepTimeConstant() * rate);
}

// Stretches start this long after their segment comes back, so that the
// loop has settled (a 20 Hz high-pass needs about 50 ms, the low IMD tone
// longer), and end this long before it ends.
constexpr int64_t SettleMs = 50;
constexpr int64_t ImdSettleMs = 100;
constexpr int64_t EarlyMs = 20;
// THD is read from the tone's last second.
constexpr int64_t ThdMs = 1000;
constexpr int HighestToneHarmonic = 10;
constexpr int64_t GlitchReach = 2;
// Noise is read in bins of about 5.4 Hz (8192 points at 44.1 kHz) at every
// rate.
int NoiseTransform(int rate) {
  int n = 1024;
  while (rate / static_cast<double>(n) > 5.4) n *= 2;
  return n;
}
// 1 Hz bins: the tone and its harmonics fall on bins, so the spectrum shows
// their levels.
int ToneTransform(int rate) { return rate; }

// A tone weaker than this (-140 dBFS) did not come back: the figures made
// against it would be divisions by nothing.
bool Received(double amplitude) { return amplitude > 1e-7; }

// Everything in the AES17 band, 20 Hz to 20 kHz, at any rate: the band's sum
// over the spectrum is the ideal of the standard's steep 20 kHz low-pass,
// so nothing above the audio band counts at a rate above 44.1 kHz.
double BandRms(std::span<const double> x, Weighting w, int rate) {
  return std::sqrt(BandMeanSquare(AveragedPowerSpectrum(x, NoiseTransform(rate), rate), BandLowHz, BandHighHz, w));
}

std::optional<ToneFindings> MeasureTone(std::span<const double> steady, int64_t steadyStart, int rate) {
  ToneFindings t;
  const double hz = MeasureFrequency(steady, ToneHz, rate);
  t.ClockPpm = (ToneHz / hz - 1) * 1e6;
  const std::span<const double> last =
      steady.last(static_cast<size_t>(std::min<int64_t>(Ms(ThdMs, rate), steady.size())));
  // A glitch upsets the samples on either side of where it is found.
  const auto lastStart = static_cast<int64_t>(steady.size() - last.size()) - GlitchReach;
  for (int64_t at : FindGlitches(steady, hz, rate)) {
    const double seconds = static_cast<double>(steadyStart + at) / rate;
    t.GlitchSeconds.push_back(seconds);
    if (at >= lastStart && !t.ThdGlitchSeconds) t.ThdGlitchSeconds = seconds;
  }

  const ToneMeter meter(last, rate);
  const double fundamental = meter.Amplitude(hz);
  if (!Received(fundamental)) return std::nullopt;
  double harmonics = 0;
  for (int k = 2; k <= HighestToneHarmonic && k * hz < BandHighHz; ++k)
    harmonics += std::pow(meter.Amplitude(k * hz), 2);
  const double one[] = {hz};
  t.Thd = std::sqrt(harmonics) / fundamental;
  t.ThdN = BandRms(RemoveSines(last, one, rate), Weighting::Flat, rate) / (fundamental / std::sqrt(2.0));
  t.Spectrum = AveragedPowerSpectrum(last, ToneTransform(rate), rate);
  return t;
}

// AES17: the tone against everything else in the band, A-weighted, with the
// tone 60 dB below full scale added back.
std::optional<double> MeasureDynamicRange(std::span<const double> x, double hz, int rate) {
  const double fundamental = ToneMeter(x, rate).Amplitude(hz);
  if (!Received(fundamental)) return std::nullopt;
  const double one[] = {hz};
  const double rest = BandRms(RemoveSines(x, one, rate), Weighting::A, rate);
  return -QuietToneDbfs + Db(fundamental / std::sqrt(2.0) / rest);
}

// SMPTE: the sidebands 7 kHz +- n 60 Hz (n = 1..4), power-summed, and
// everything but the two tones, each against the 7 kHz tone.
std::optional<ImdFindings> MeasureIntermodulation(std::span<const double> x, double clockRatio, int rate) {
  const double low = ImdLowHz * clockRatio, high = ImdHighHz * clockRatio;
  const ToneMeter meter(x, rate);
  const double carrier = meter.Amplitude(high);
  if (!Received(carrier)) return std::nullopt;
  double sidebands = 0;
  for (int n = 1; n <= 4; ++n) {
    sidebands += std::pow(meter.Amplitude(high + n * low), 2) + std::pow(meter.Amplitude(high - n * low), 2);
  }
  const double both[] = {low, high};
  ImdFindings f;
  f.Imd = std::sqrt(sidebands) / carrier;
  f.ImdN = BandRms(RemoveSines(x, both, rate), Weighting::Flat, rate) / (carrier / std::sqrt(2.0));
  return f;
}

// Finds segments in one channel's capture by the latency and notes in the
// findings those the capture does not hold and those during which nothing
// came back.
class SegmentFinder {
 public:
  SegmentFinder(const CapturedChannel& channel, int64_t latency, int rate, ChannelFindings& f)
      : channel_(channel), latency_(latency), rate_(rate), f_(f) {}

  // The segment from `settleMs` after its start to EarlyMs before its end.
  // The loop check and the tone are one sine, so the tone is taken from the
  // check's start on.
  std::optional<std::span<const double>> Steady(SegmentKind kind, int64_t settleMs) {
    const int64_t start = SteadyStart(kind, settleMs);
    const Segment& s = FindSegment(kind, rate_);
    auto x = channel_.At(start, s.End() - Ms(EarlyMs, rate_) - start, latency_);
    if (!x) f_.Missing.push_back(s.Name);
    return x;
  }
  int64_t SteadyStart(SegmentKind kind, int64_t settleMs) const {
    return FindSegment(kind == SegmentKind::Tone ? SegmentKind::LoopCheck : kind, rate_).Start + Ms(settleMs, rate_);
  }

  template <typename T>
  void Keep(std::optional<T> measured, std::optional<T>& into, SegmentKind kind) {
    if (!measured) f_.Silent.push_back(FindSegment(kind, rate_).Name);
    into = std::move(measured);
  }

 private:
  const CapturedChannel& channel_;
  int64_t latency_;
  int rate_;
  ChannelFindings& f_;
};

void MeasureSegments(const CapturedChannel& self, int64_t latency, ChannelFindings& f) {
  const int rate = f.Rate;
  SegmentFinder finder(self, latency, rate, f);
  double toneHz = ToneHz;
  if (auto tone = finder.Steady(SegmentKind::Tone, SettleMs)) {
    finder.Keep(MeasureTone(*tone, finder.SteadyStart(SegmentKind::Tone, SettleMs), rate), f.Tone, SegmentKind::Tone);
    if (f.Tone) toneHz = ToneHz / (1 + f.Tone->ClockPpm * 1e-6);
  }
  if (auto silence = finder.Steady(SegmentKind::Silence, SettleMs)) {
    f.NoiseSpectrum = AveragedPowerSpectrum(*silence, NoiseTransform(rate), rate);
    f.NoiseDbfs = DbfsOfMeanSquare(BandMeanSquare(f.NoiseSpectrum, BandLowHz, BandHighHz, Weighting::A));
    f.NoiseUnweightedDbfs = DbfsOfMeanSquare(BandMeanSquare(f.NoiseSpectrum, BandLowHz, BandHighHz, Weighting::Flat));
    f.DcOffset = std::accumulate(silence->begin(), silence->end(), 0.0) / static_cast<double>(silence->size());
  }
  if (auto quiet = finder.Steady(SegmentKind::QuietTone, SettleMs)) {
    finder.Keep(MeasureDynamicRange(*quiet, toneHz, rate), f.DynamicRangeDb, SegmentKind::QuietTone);
  }
  if (auto imd = finder.Steady(SegmentKind::Intermodulation, ImdSettleMs)) {
    finder.Keep(MeasureIntermodulation(*imd, toneHz / ToneHz, rate), f.Imd, SegmentKind::Intermodulation);
  }
}

}  // namespace

std::optional<std::span<const double>> CapturedChannel::At(int64_t start, int64_t frames, int64_t latency) const {
  const int64_t first = start + offset_ + latency;
  if (first < 0 || frames < 0 || first + frames > static_cast<int64_t>(samples_.size())) return std::nullopt;
  return std::span<const double>(samples_).subspan(static_cast<size_t>(first), static_cast<size_t>(frames));
}

std::optional<std::span<const double>> CapturedChannel::AtMost(int64_t start, int64_t frames, int64_t latency) const {
  const int64_t first = start + offset_ + latency;
  const int64_t held = std::min(frames, static_cast<int64_t>(samples_.size()) - first);
  if (first < 0 || held <= 0) return std::nullopt;
  return std::span<const double>(samples_).subspan(static_cast<size_t>(first), static_cast<size_t>(held));
}

ChannelFindings AnalyzeChannel(const CapturedChannel& self, const CapturedChannel& other, const SweepDeconvolver& d,
                               const Segment& sweep) {
  ChannelFindings f;
  f.Rate = d.Rate();
  f.LatencyAtFrame = SweepLatencyFrame(sweep, f.Rate);
  const int64_t windowStart = sweep.Start - d.Lead();
  // The window leaves room for the slowest loop; a capture that ends within
  // that room still holds the sweep of a faster one, and past its end is
  // silence.
  const auto driven = self.AtMost(windowStart, d.WindowFrames(), 0);
  const auto crossing = other.AtMost(windowStart, d.WindowFrames(), 0);
  const auto held = [&driven, &d](int64_t latency) {
    return static_cast<int64_t>(driven->size()) >= d.HeldFramesNeeded(latency);
  };
  // Without the sweep's latency no other segment can be found either.
  if (!driven || !crossing || !held(0)) {
    f.Missing.push_back(sweep.Name);
  } else if (f.Sweep = d.Analyze(*driven, *crossing); !f.Sweep) {
    f.Silent.push_back(sweep.Name);
  } else if (!held(f.Sweep->LatencyFrames)) {
    f.Sweep.reset();
    f.Missing.push_back(sweep.Name);
  } else {
    MeasureSegments(self, f.Sweep->LatencyFrames, f);
  }
  return f;
}

}  // namespace brevanto::report
