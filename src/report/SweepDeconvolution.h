#pragma once
// Frequency response, harmonic distortion, crosstalk and latency from the
// exponential sweep (Farina's method). The capture is convolved with the
// sweep's inverse filter, which turns the sweep into an impulse: the loop's
// impulse response appears at its latency, and its response to each
// harmonic k ahead of it by L ln k (each harmonic of an exponential sweep is
// the sweep itself, earlier). Each response is gated and transformed. The
// played sweep, put through the same steps, is the reference that every
// spectrum is divided by, so that the sweep's own band edges and ramps and
// the gates' shapes cancel.
//
// The inverse filter is the sweep's spectral inverse (which the classic
// time-reversed sweep approximates) with a steep high-pass below the band:
// the impulse it makes is then short and one-sided, and the gate holds all
// of it, down to 20 Hz.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dsp/FftwTransforms.h"
#include "report/ReportRecord.h"
#include "report/ReportStimulus.h"

namespace brevanto::report {

constexpr std::array<double, 3> CrosstalkHz = {100, 1000, 10000};
constexpr double ResponseLowHz = 40;
constexpr double ResponseHighHz = 15000;
constexpr int HighestHarmonic = 5;

struct SweepResult {
  int64_t LatencyFrames = 0;
  std::vector<CurvePoint> Response;  // dB against 1 kHz
  // Highest and lowest of the response from ResponseLowHz to ResponseHighHz.
  double ResponsePlus = 0, ResponseMinus = 0;
  // dB against the fundamental, at the fundamental's frequency: THD from
  // harmonics 2..HighestHarmonic that lie within the sweep, 2nd, 3rd.
  std::vector<CurvePoint> Thd, Second, Third;
  // The undriven channel against the driven one, dB, at CrosstalkHz.
  std::array<double, 3> Crosstalk{};
  // The impulse response's sign: 1 upright, -1 upside down, 0 when neither
  // its highest nor its lowest point stands out around its peak.
  int Polarity = 1;
  // The delay removed from the next four (LoopPhase.h), in frames: the
  // latency and a fraction of a frame.
  double DelayFrames = 0;
  // On the response's frequencies: degrees (+-180) and ms.
  std::vector<CurvePoint> Phase, GroupDelay;
  // Against ms from the delay, in full-scale units.
  std::vector<CurvePoint> Impulse, Step;
};

class SweepDeconvolver {
 public:
  // `sweep`: the sweep as played (full scale 1), one channel, at `rate`.
  explicit SweepDeconvolver(std::span<const double> sweep, int rate = ReportRate);

  int Rate() const { return rate_; }
  // Capture frames analysed per sweep, from Lead() frames (10 ms) before the
  // sweep's first frame would come back over a loop without latency. The
  // latency may be found from -Lead() to MaxLatencyFramesAt(Rate()).
  int64_t Lead() const { return lead_; }
  int64_t WindowFrames() const { return windowFrames_; }
  // Frames of the window a capture must hold for the response of a loop of
  // that latency to lie wholly within it.
  int64_t HeldFramesNeeded(int64_t latencyFrames) const;

  // `driven` and `other`: WindowFrames() of the driven channel's and the
  // other channel's capture, or fewer (the rest taken as silence). Nothing
  // when nothing came back.
  std::optional<SweepResult> Analyze(std::span<const double> driven, std::span<const double> other) const;
  // The largest magnitude of the impulse response that a window of one
  // input (as `driven` above) holds at a latency the analysis finds; the
  // played sweep's own is 1.
  double ImpulsePeak(std::span<const double> window) const;

 private:
  std::vector<double> Deconvolve(std::span<const double> window) const;

  int rate_;
  int64_t lead_, sweepFrames_, windowFrames_;
  int transformLength_;
  dsp::Spectrum inverse_;
  std::vector<double> reference_;
  int64_t referencePeak_ = 0;
  dsp::Spectrum referenceLinear_;  // the gated reference of the linear response
  // |spectrum| of the gated reference per gate: index 0 the linear
  // response's, k - 1 harmonic k's.
  std::array<std::vector<double>, HighestHarmonic> referenceMagnitudes_;
};

}  // namespace brevanto::report
