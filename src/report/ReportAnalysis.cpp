#include "report/ReportAnalysis.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "report/BandPower.h"
#include "report/ChannelAnalysis.h"
#include "report/ReportFigures.h"
#include "report/SweepDeconvolution.h"

namespace brevanto::report {

namespace {

// Nothing comes back when the tone is below this level, or stands less than
// NothingAboveRestDb above everything else in the band.
constexpr double NothingDbfs = -80;
constexpr double NothingAboveRestDb = 10;
// The tone's power lies within this of 1 kHz, whatever the clock offset.
constexpr double ToneBandHz = 25;

std::vector<double> Deinterleave(std::span<const int16_t> capture, size_t channel) {
  std::vector<double> x(capture.size() / 2);
  for (size_t n = 0; n < x.size(); ++n) x[n] = capture[2 * n + channel] / FullScale;
  return x;
}

double PeakDbfs(std::span<const double> x) {
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  return Db(peak);
}

struct Received {
  ChannelLevels Levels;
  bool Nothing;
};

Received Receive(std::span<const double> x) {
  const PowerSpectrum p = AveragedPowerSpectrum(x, 8192);
  const double tone = BandMeanSquare(p, ToneHz - ToneBandHz, ToneHz + ToneBandHz, Weighting::Flat);
  const double rest = BandMeanSquare(p, BandLowHz, BandHighHz, Weighting::Flat) - tone;
  Received r;
  r.Levels.ToneDbfs = DbfsOfMeanSquare(tone);
  r.Levels.PeakDbfs = PeakDbfs(x);
  r.Nothing = r.Levels.ToneDbfs < NothingDbfs || r.Levels.ToneDbfs - DbfsOfMeanSquare(rest) < NothingAboveRestDb;
  return r;
}

std::string RefusalText(bool left, bool right) {
  const char* where = left && right ? "either channel" : left ? "the left channel" : "the right channel";
  return std::string("Nothing comes back on ") + where +
         ": check that the output is connected to the input and that neither is muted or turned down.";
}

}  // namespace

LoopCheck CheckLoop(std::span<const int16_t> capture, int64_t captureOffset) {
  // The tone has come back by the check's second half on any loop whose
  // latency the analysis accepts.
  const int64_t first = captureOffset + MaxLatencyFrames;
  const int64_t frames = LoopCheckFrames() - MaxLatencyFrames;
  LoopCheck check;
  if (first < 0 || 2 * (first + frames) > static_cast<int64_t>(capture.size())) {
    check.Refusal = "The recording does not hold the loop check: it started too late or stopped too early.";
    return check;
  }
  const auto stretch = capture.subspan(static_cast<size_t>(2 * first), static_cast<size_t>(2 * frames));
  bool nothing[2];
  for (size_t c = 0; c < 2; ++c) {
    const Received r = Receive(Deinterleave(stretch, c));
    check.Levels[c] = r.Levels;
    nothing[c] = r.Nothing;
  }
  if (nothing[0] || nothing[1]) check.Refusal = RefusalText(nothing[0], nothing[1]);
  return check;
}

Report Analyze(const Stimulus& stimulus, std::span<const int16_t> capture, int64_t captureOffset) {
  const LoopCheck check = CheckLoop(capture, captureOffset);
  if (check.Refusal) {
    Report refused;
    refused.Refusal = check.Refusal;
    return refused;
  }
  if (stimulus.Frames() != StimulusFrames()) throw std::invalid_argument("Analyze: not the report's stimulus");
  const Segment& left = FindSegment(SegmentKind::SweepLeft);
  const std::vector<double> played =
      Deinterleave(std::span<const int16_t>(stimulus.Samples)
                       .subspan(static_cast<size_t>(2 * left.Start), static_cast<size_t>(2 * left.Frames)),
                   0);
  const SweepDeconvolver deconvolver(played);

  const CapturedChannel captured[] = {{Deinterleave(capture, 0), captureOffset},
                                      {Deinterleave(capture, 1), captureOffset}};
  std::array<ChannelSummary, 2> channels;
  for (size_t c = 0; c < 2; ++c) {
    const Segment& sweep = FindSegment(c == 0 ? SegmentKind::SweepLeft : SegmentKind::SweepRight);
    channels[c].Findings = AnalyzeChannel(captured[c], captured[1 - c], deconvolver, sweep);
    // What was recorded before the stimulus played is not the loop's answer.
    const std::span<const double> all = captured[c].All();
    const auto answer = all.subspan(std::min(all.size(), static_cast<size_t>(std::max<int64_t>(captureOffset, 0))));
    channels[c].Levels = {check.Levels[c].ToneDbfs, PeakDbfs(answer)};
  }
  return ComposeReport(channels);
}

}  // namespace brevanto::report
