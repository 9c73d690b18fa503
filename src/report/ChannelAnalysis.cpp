#include "report/ChannelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "report/Glitches.h"
#include "report/ToneAnalysis.h"

namespace brevanto::report {

namespace {

constexpr int64_t Ms(int64_t milliseconds) { return milliseconds * ReportRate / 1000; }

// When the capture clock drifts, each frequency of the sweep comes back
// with the latency of the moment it was played, and the impulse's peak
// takes the mean of those weighted as its flat spectrum weighs them, evenly
// per hertz: for an exponential sweep, one time constant before its end.
int64_t SweepLatencyFrame(const Segment& sweep) { return sweep.End() - std::llround(SweepTimeConstant() * ReportRate); }

// Stretches start this long after their segment comes back, so that the
// loop has settled (a 20 Hz high-pass needs about 50 ms, the low IMD tone
// longer), and end this long before it ends.
constexpr int64_t Settle = Ms(50);
constexpr int64_t ImdSettle = Ms(100);
constexpr int64_t Early = Ms(20);
// THD is read from the tone's last second.
constexpr int64_t ThdFrames = Ms(1000);
constexpr int HighestToneHarmonic = 10;
constexpr int64_t GlitchReach = 2;
constexpr int NoiseTransform = 8192;
// 1 Hz bins: the tone and its harmonics fall on bins, so the spectrum shows
// their levels.
constexpr int ToneTransform = ReportRate;

// A tone weaker than this (-140 dBFS) did not come back: the figures made
// against it would be divisions by nothing.
bool Received(double amplitude) { return amplitude > 1e-7; }

double BandRms(std::span<const double> x, Weighting w) {
  return std::sqrt(BandMeanSquare(AveragedPowerSpectrum(x, NoiseTransform), BandLowHz, BandHighHz, w));
}

std::optional<ToneFindings> MeasureTone(std::span<const double> steady, int64_t steadyStart) {
  ToneFindings t;
  const double hz = MeasureFrequency(steady, ToneHz);
  t.ClockPpm = (ToneHz / hz - 1) * 1e6;
  const std::span<const double> last = steady.last(static_cast<size_t>(std::min<int64_t>(ThdFrames, steady.size())));
  // A glitch upsets the samples on either side of where it is found.
  const auto lastStart = static_cast<int64_t>(steady.size() - last.size()) - GlitchReach;
  for (int64_t at : FindGlitches(steady, hz)) {
    const double seconds = static_cast<double>(steadyStart + at) / ReportRate;
    t.GlitchSeconds.push_back(seconds);
    if (at >= lastStart && !t.ThdGlitchSeconds) t.ThdGlitchSeconds = seconds;
  }

  const ToneMeter meter(last);
  const double fundamental = meter.Amplitude(hz);
  if (!Received(fundamental)) return std::nullopt;
  double harmonics = 0;
  for (int k = 2; k <= HighestToneHarmonic && k * hz < BandHighHz; ++k)
    harmonics += std::pow(meter.Amplitude(k * hz), 2);
  const double one[] = {hz};
  t.Thd = std::sqrt(harmonics) / fundamental;
  t.ThdN = BandRms(RemoveSines(last, one), Weighting::Flat) / (fundamental / std::sqrt(2.0));
  t.Spectrum = AveragedPowerSpectrum(last, ToneTransform);
  return t;
}

// AES17: the tone against everything else in the band, A-weighted, with the
// tone 60 dB below full scale added back.
std::optional<double> MeasureDynamicRange(std::span<const double> x, double hz) {
  const double fundamental = ToneMeter(x).Amplitude(hz);
  if (!Received(fundamental)) return std::nullopt;
  const double one[] = {hz};
  const double rest = BandRms(RemoveSines(x, one), Weighting::A);
  return -QuietToneDbfs + Db(fundamental / std::sqrt(2.0) / rest);
}

// SMPTE: the sidebands 7 kHz +- n 60 Hz (n = 1..4), power-summed, and
// everything but the two tones, each against the 7 kHz tone.
std::optional<ImdFindings> MeasureIntermodulation(std::span<const double> x, double clockRatio) {
  const double low = ImdLowHz * clockRatio, high = ImdHighHz * clockRatio;
  const ToneMeter meter(x);
  const double carrier = meter.Amplitude(high);
  if (!Received(carrier)) return std::nullopt;
  double sidebands = 0;
  for (int n = 1; n <= 4; ++n) {
    sidebands += std::pow(meter.Amplitude(high + n * low), 2) + std::pow(meter.Amplitude(high - n * low), 2);
  }
  const double both[] = {low, high};
  ImdFindings f;
  f.Imd = std::sqrt(sidebands) / carrier;
  f.ImdN = BandRms(RemoveSines(x, both), Weighting::Flat) / (carrier / std::sqrt(2.0));
  return f;
}

// Finds segments in one channel's capture by the latency and notes in the
// findings those the capture does not hold and those during which nothing
// came back.
class SegmentFinder {
 public:
  SegmentFinder(const CapturedChannel& channel, int64_t latency, ChannelFindings& f)
      : channel_(channel), latency_(latency), f_(f) {}

  // The segment from `settle` after its start to Early before its end. The
  // loop check and the tone are one sine, so the tone is taken from the
  // check's start on.
  std::optional<std::span<const double>> Steady(SegmentKind kind, int64_t settle) {
    const int64_t start = SteadyStart(kind, settle);
    auto x = channel_.At(start, FindSegment(kind).End() - Early - start, latency_);
    if (!x) f_.Missing.push_back(FindSegment(kind).Name);
    return x;
  }
  static int64_t SteadyStart(SegmentKind kind, int64_t settle) {
    return FindSegment(kind == SegmentKind::Tone ? SegmentKind::LoopCheck : kind).Start + settle;
  }

  template <typename T>
  void Keep(std::optional<T> measured, std::optional<T>& into, SegmentKind kind) {
    if (!measured) f_.Silent.push_back(FindSegment(kind).Name);
    into = std::move(measured);
  }

 private:
  const CapturedChannel& channel_;
  int64_t latency_;
  ChannelFindings& f_;
};

void MeasureSegments(const CapturedChannel& self, int64_t latency, ChannelFindings& f) {
  SegmentFinder finder(self, latency, f);
  double toneHz = ToneHz;
  if (auto tone = finder.Steady(SegmentKind::Tone, Settle)) {
    finder.Keep(MeasureTone(*tone, SegmentFinder::SteadyStart(SegmentKind::Tone, Settle)), f.Tone, SegmentKind::Tone);
    if (f.Tone) toneHz = ToneHz / (1 + f.Tone->ClockPpm * 1e-6);
  }
  if (auto silence = finder.Steady(SegmentKind::Silence, Settle)) {
    f.NoiseSpectrum = AveragedPowerSpectrum(*silence, NoiseTransform);
    f.NoiseDbfs = DbfsOfMeanSquare(BandMeanSquare(f.NoiseSpectrum, BandLowHz, BandHighHz, Weighting::A));
    f.DcOffset = std::accumulate(silence->begin(), silence->end(), 0.0) / static_cast<double>(silence->size());
  }
  if (auto quiet = finder.Steady(SegmentKind::QuietTone, Settle)) {
    finder.Keep(MeasureDynamicRange(*quiet, toneHz), f.DynamicRangeDb, SegmentKind::QuietTone);
  }
  if (auto imd = finder.Steady(SegmentKind::Intermodulation, ImdSettle)) {
    finder.Keep(MeasureIntermodulation(*imd, toneHz / ToneHz), f.Imd, SegmentKind::Intermodulation);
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
  f.LatencyAtFrame = SweepLatencyFrame(sweep);
  const int64_t windowStart = sweep.Start - SweepDeconvolver::Lead;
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
