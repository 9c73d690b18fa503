#include "report/ReportAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

#include "report/BandPower.h"
#include "report/ChannelAnalysis.h"
#include "report/PathChecks.h"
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
// A capture this close to full scale has been clipped on its way.
constexpr double ClippedDbfs = -0.1;
// The tone's arrival is found in chunks of 10 ms, which hold ten whole
// cycles of it: the first chunk from which it stays within 20 dB of its
// strongest for ArrivalChunks chunks (or to the end of what was kept).
int64_t ChunkFrames(int rate) { return rate / 100; }
constexpr double ArrivedBelowStrongest = 0.1;
constexpr int64_t ArrivalChunks = 20;
// The levels are taken from the stretch of the tone that has come back on
// any loop the analysis measures: half a second.
int64_t LevelFrames(int rate) { return rate / 2; }

// Sample values at full scale 1.
double Value(int16_t v) { return v / FullScale; }
double Value(int32_t v) { return v / WideFullScale; }
double Value(float v) { return v; }

// Both channels of an interleaved capture, each at full scale 1.
struct Channels2 {
  std::vector<double> Left, Right;
  std::vector<double>& operator[](size_t c) { return c == 0 ? Left : Right; }
  size_t Frames() const { return Left.size(); }
};

template <typename Sample>
Channels2 Deinterleave(std::span<const Sample> capture) {
  Channels2 x;
  x.Left.resize(capture.size() / 2);
  x.Right.resize(capture.size() / 2);
  for (size_t n = 0; n < x.Left.size(); ++n) {
    x.Left[n] = Value(capture[2 * n]);
    x.Right[n] = Value(capture[2 * n + 1]);
  }
  return x;
}

double PeakDbfs(std::span<const double> x) {
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  return Db(peak);
}

// What came back on one channel during the loop check.
struct Received {
  ChannelLevels Levels;
  bool Nothing = true;
  double AboveNoiseDb = 0;              // the tone over the band without it and its harmonics
  std::optional<int64_t> ArrivalFrame;  // from the first stimulus frame, to a chunk
};

// 8192 points at 44.1 kHz; as many milliseconds at other rates.
int LevelTransform(int rate) {
  int n = 1024;
  while (rate / static_cast<double>(n) > 5.4) n *= 2;
  return n;
}

Received Receive(std::span<const double> x, int rate) {
  const PowerSpectrum p = AveragedPowerSpectrum(x, LevelTransform(rate), rate);
  const double tone = BandMeanSquare(p, ToneHz - ToneBandHz, ToneHz + ToneBandHz, Weighting::Flat);
  const double band = BandMeanSquare(p, BandLowHz, BandHighHz, Weighting::Flat);
  double harmonics = 0;
  for (double hz = 2 * ToneHz; hz < BandHighHz; hz += ToneHz) {
    harmonics += BandMeanSquare(p, hz - ToneBandHz, hz + ToneBandHz, Weighting::Flat);
  }
  Received r;
  r.Levels.ToneDbfs = DbfsOfMeanSquare(tone);
  r.Levels.PeakDbfs = PeakDbfs(x);
  r.Nothing = r.Levels.ToneDbfs < NothingDbfs || r.Levels.ToneDbfs - DbfsOfMeanSquare(band - tone) < NothingAboveRestDb;
  r.AboveNoiseDb = r.Levels.ToneDbfs - DbfsOfMeanSquare(std::max(band - tone - harmonics, 0.0));
  return r;
}

// The 1 kHz amplitude of each chunk of `x`.
std::vector<double> ToneByChunk(std::span<const double> x, int rate) {
  const auto chunk = static_cast<size_t>(ChunkFrames(rate));
  std::vector<double> cosine(chunk), sine(chunk);
  for (size_t n = 0; n < chunk; ++n) {
    const double phase = 2 * std::numbers::pi * ToneHz * static_cast<double>(n) / rate;
    cosine[n] = std::cos(phase);
    sine[n] = std::sin(phase);
  }
  std::vector<double> amplitude;
  for (size_t at = 0; at + chunk <= x.size(); at += chunk) {
    double re = 0, im = 0;
    for (size_t n = 0; n < chunk; ++n) {
      re += x[at + n] * cosine[n];
      im += x[at + n] * sine[n];
    }
    amplitude.push_back(2 * std::hypot(re, im) / static_cast<double>(chunk));
  }
  return amplitude;
}

// Where the tone, which plays on from the stimulus's first frame, starts to
// come back in `x` (from the first stimulus frame on); none when it never
// rises above NothingDbfs.
std::optional<int64_t> ArrivalFrame(std::span<const double> x, int rate) {
  const std::vector<double> a = ToneByChunk(x, rate);
  if (a.empty()) return std::nullopt;
  const double strongest = *std::max_element(a.begin(), a.end());
  if (Db(strongest) < NothingDbfs) return std::nullopt;
  for (size_t k = 0; k < a.size(); ++k) {
    const size_t end = std::min(a.size(), k + static_cast<size_t>(ArrivalChunks));
    if (std::all_of(a.begin() + static_cast<long>(k), a.begin() + static_cast<long>(end),
                    [&](double v) { return v >= ArrivedBelowStrongest * strongest; })) {
      return static_cast<int64_t>(k) * ChunkFrames(rate);
    }
  }
  return std::nullopt;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Seconds(int64_t frames, int rate) { return Fixed(static_cast<double>(frames) / rate, 2) + " s"; }

// What came back on one channel when it is not the tone the report needs,
// and what to do about it; nothing when the tone came back well, or when
// nothing came back at all.
struct Finding {
  std::string What, Advice;
  bool operator==(const Finding&) const = default;
};

std::optional<Finding> FindingOf(const Received& r, int rate) {
  if (r.ArrivalFrame && *r.ArrivalFrame > MaxLatencyFramesAt(rate)) {
    return Finding{"comes back " + Seconds(*r.ArrivalFrame, rate) + " after it was played",
                   "the report measures loops of up to " + Seconds(MaxLatencyFramesAt(rate), rate)};
  }
  if (!r.Nothing || !r.ArrivalFrame || r.Levels.ToneDbfs < NothingDbfs) return std::nullopt;
  const bool clipped = r.Levels.PeakDbfs >= ClippedDbfs;
  if (r.AboveNoiseDb < NothingAboveRestDb) {
    const std::string stands = r.AboveNoiseDb >= 0 ? "only " + Fixed(r.AboveNoiseDb, 0) + " dB above it"
                                                   : Fixed(-r.AboveNoiseDb, 0) + " dB below it";
    return Finding{std::string("comes back") + (clipped ? " clipped and" : "") + " buried in noise, " + stands,
                   "the report needs " + Fixed(NothingAboveRestDb, 0) +
                       " dB; check the connection, and turn the input gain down if it is a microphone input"};
  }
  if (clipped) {
    return Finding{"comes back clipped, at full scale", "turn the playback volume or the input gain down"};
  }
  return Finding{
      "comes back distorted beyond measuring, its harmonics within " + Fixed(NothingAboveRestDb, 0) + " dB of it",
      "turn the playback volume down, and check what lies between the output and the input"};
}

std::string RefusalText(const std::array<Received, 2>& r, int rate) {
  const std::optional<Finding> found[2] = {FindingOf(r[0], rate), FindingOf(r[1], rate)};
  const bool nothing[2] = {r[0].Nothing && !found[0], r[1].Nothing && !found[1]};
  const char* const side[2] = {"the left channel", "the right channel"};
  std::string text;
  const auto add = [&text](const std::string& sentence) { text += (text.empty() ? "" : " ") + sentence; };
  if (found[0] && found[0] == found[1]) {
    add("The test tone " + found[0]->What + " on both channels: " + found[0]->Advice + ".");
  } else {
    for (size_t c = 0; c < 2; ++c) {
      if (found[c]) add("The test tone " + found[c]->What + " on " + side[c] + ": " + found[c]->Advice + ".");
    }
  }
  if (nothing[0] || nothing[1]) {
    add(std::string("Nothing comes back on ") +
        (nothing[0] && nothing[1] ? "either channel"
         : nothing[0]             ? side[0]
                                  : side[1]) +
        ": check that the output is connected to the input and that neither is muted or turned down.");
  }
  return text;
}

// The check on both channels of the capture, from the offset on.
LoopCheck CheckChannels(const Channels2& capture, int64_t captureOffset, int rate) {
  // The levels come from the tone after the longest latency measured; the
  // arrival is looked for up to the check's end, past that latency, so that
  // a loop slower than it is named as such.
  const int64_t first = captureOffset;
  const int64_t frames = LoopCheckFrames(rate);
  LoopCheck check;
  if (first < 0 || first + frames > static_cast<int64_t>(capture.Frames())) {
    check.Refusal = "The recording does not hold the loop check: it started too late or stopped too early.";
    return check;
  }
  std::array<Received, 2> received;
  for (size_t c = 0; c < 2; ++c) {
    const auto all = std::span<const double>(c == 0 ? capture.Left : capture.Right)
                         .subspan(static_cast<size_t>(first), static_cast<size_t>(frames));
    received[c] = Receive(
        all.subspan(static_cast<size_t>(MaxLatencyFramesAt(rate)), static_cast<size_t>(LevelFrames(rate))), rate);
    received[c].ArrivalFrame = ArrivalFrame(all, rate);
    check.Levels[c] = received[c].Levels;
  }
  if (std::string refusal = RefusalText(received, rate); !refusal.empty()) {
    check.Refusal = std::move(refusal);
  } else if (received[0].ArrivalFrame && received[1].ArrivalFrame) {
    check.ArrivalFrames = std::max(*received[0].ArrivalFrame, *received[1].ArrivalFrame);
  }
  return check;
}

// Only the loop check's stretch is converted: a player calls this while
// the capture is still growing.
template <typename Sample>
LoopCheck CheckLoopOf(std::span<const Sample> capture, int64_t captureOffset, int rate) {
  const auto end = std::min<size_t>(capture.size() / 2,
                                    static_cast<size_t>(std::max<int64_t>(captureOffset, 0) + LoopCheckFrames(rate)));
  return CheckChannels(Deinterleave(capture.first(2 * end)), captureOffset, rate);
}

Report AnalyzeChannels(const Stimulus& stimulus, Channels2 capture, int64_t captureOffset) {
  const int rate = stimulus.Of.Rate;
  const LoopCheck check = CheckChannels(capture, captureOffset, rate);
  if (check.Refusal) {
    Report refused;
    refused.Refusal = check.Refusal;
    return refused;
  }
  if (stimulus.Frames() != StimulusFrames(rate)) throw std::invalid_argument("Analyze: not the report's stimulus");
  const Segment& sweepLeft = FindSegment(SegmentKind::SweepLeft, rate);
  std::vector<double> played(static_cast<size_t>(sweepLeft.Frames));
  for (size_t n = 0; n < played.size(); ++n) played[n] = stimulus.At(2 * (static_cast<size_t>(sweepLeft.Start) + n));
  const SweepDeconvolver deconvolver(played, rate);

  // Crossed channels are measured by the channel played, so that each
  // figure is still the one its key names.
  const CapturedChannel recorded[] = {{std::move(capture.Left), captureOffset},
                                      {std::move(capture.Right), captureOffset}};
  const bool swapped = ChannelsSwapped(deconvolver, recorded[0], recorded[1]);
  const CapturedChannel& left = recorded[swapped ? 1 : 0];
  const CapturedChannel& right = recorded[swapped ? 0 : 1];
  const CapturedChannel* const captured[] = {&left, &right};
  std::array<ChannelSummary, 2> channels;
  for (size_t c = 0; c < 2; ++c) {
    const Segment& sweep = FindSegment(c == 0 ? SegmentKind::SweepLeft : SegmentKind::SweepRight, rate);
    channels[c].Findings = AnalyzeChannel(*captured[c], *captured[1 - c], deconvolver, sweep);
    // What was recorded before the stimulus played is not the loop's answer.
    const std::span<const double> all = captured[c]->All();
    const auto answer = all.subspan(std::min(all.size(), static_cast<size_t>(std::max<int64_t>(captureOffset, 0))));
    channels[c].Levels = {check.Levels[swapped ? 1 - c : c].ToneDbfs, PeakDbfs(answer)};
  }
  Report r = ComposeReport(channels, stimulus.Of);
  for (Warning& w : PathWarnings(channels, swapped)) r.Warnings.push_back(std::move(w));
  return r;
}

}  // namespace

LoopCheck CheckLoop(std::span<const int16_t> capture, int64_t captureOffset, int rate) {
  return CheckLoopOf(capture, captureOffset, rate);
}
LoopCheck CheckLoop(std::span<const int32_t> capture, int64_t captureOffset, int rate) {
  return CheckLoopOf(capture, captureOffset, rate);
}
LoopCheck CheckLoop(std::span<const float> capture, int64_t captureOffset, int rate) {
  return CheckLoopOf(capture, captureOffset, rate);
}

int64_t NeededCaptureFrames(const LoopCheck& check, int rate) {
  if (!check.ArrivalFrames) return CaptureFrames(rate);
  const int64_t margin = std::llround(0.25 * rate);
  return std::min(CaptureFrames(rate), StimulusFrames(rate) + *check.ArrivalFrames + margin);
}

Report Analyze(const Stimulus& stimulus, std::span<const int16_t> capture, int64_t captureOffset) {
  return AnalyzeChannels(stimulus, Deinterleave(capture), captureOffset);
}
Report Analyze(const Stimulus& stimulus, std::span<const int32_t> capture, int64_t captureOffset) {
  return AnalyzeChannels(stimulus, Deinterleave(capture), captureOffset);
}
Report Analyze(const Stimulus& stimulus, std::span<const float> capture, int64_t captureOffset) {
  return AnalyzeChannels(stimulus, Deinterleave(capture), captureOffset);
}

}  // namespace brevanto::report
