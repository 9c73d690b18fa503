#pragma once
// The measurements of one captured channel, each from its segment of the
// schedule, found in the capture by the loop's latency.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/BandPower.h"
#include "report/ReportStimulus.h"
#include "report/SweepDeconvolution.h"

namespace brevanto::report {

// One channel of the capture (full scale 1), addressed in stimulus frames.
class CapturedChannel {
 public:
  // `offset`: capture frames recorded before the first stimulus frame was
  // played.
  CapturedChannel(std::vector<double> samples, int64_t offset) : samples_(std::move(samples)), offset_(offset) {}

  // `frames` from stimulus frame `start` on, as they came back `latency`
  // frames later; nothing when the capture does not hold all of them.
  std::optional<std::span<const double>> At(int64_t start, int64_t frames, int64_t latency) const;
  // The same, or as many of them as the capture holds; nothing when it
  // holds none, or when they would start before it.
  std::optional<std::span<const double>> AtMost(int64_t start, int64_t frames, int64_t latency) const;
  std::span<const double> All() const { return samples_; }

 private:
  std::vector<double> samples_;
  int64_t offset_;
};

struct ToneFindings {
  double ClockPpm = 0;                // how much faster the capture clock runs
  std::vector<double> GlitchSeconds;  // stimulus time of each glitch
  // The first glitch within the stretch that THD and THD+N are read from:
  // with one, they measure the glitch.
  std::optional<double> ThdGlitchSeconds;
  double Thd = 0, ThdN = 0;  // amplitude ratios
  PowerSpectrum Spectrum;
};

struct ImdFindings {
  double Imd = 0, ImdN = 0;  // amplitude ratios
};

struct ChannelFindings {
  int Rate = ReportRate;  // of the capture, frames per second
  std::optional<SweepResult> Sweep;
  // The stimulus frame at which the sweep's latency holds: a capture clock
  // running off moves the latency as the run goes on.
  int64_t LatencyAtFrame = 0;
  std::optional<ToneFindings> Tone;
  std::optional<double> NoiseDbfs;            // A-weighted
  std::optional<double> NoiseUnweightedDbfs;  // in the same band, flat
  PowerSpectrum NoiseSpectrum;
  std::optional<double> DcOffset;  // the mean while the output is silent, full scale 1
  std::optional<double> DynamicRangeDb;
  std::optional<ImdFindings> Imd;
  // Names of the segments the capture ended before, and of those during
  // which nothing came back.
  std::vector<std::string> Missing, Silent;
};

// `self` is the channel measured, `other` the opposite one (for crosstalk);
// `sweep` is the segment in which `self` alone is driven; the rate is `d`'s.
ChannelFindings AnalyzeChannel(const CapturedChannel& self, const CapturedChannel& other, const SweepDeconvolver& d,
                               const Segment& sweep);

}  // namespace brevanto::report
