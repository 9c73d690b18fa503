/*
 * Works out offline what a loopback recording captures. Cable takes one played channel, bends it
 * through PolynomialFor's cubic, adds the other channel's leak, then runs the high-pass, the
 * low-pass and the gain. RunLoop reads that output at the capture clock's rate, later by the
 * latency, and steps over the frames LostFrames names. It then adds seeded Gaussian noise and
 * rounds each value to a clamped 16-bit interleaved sample.
 */
#include "LoopModel.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "dsp/Biquad.h"
#include "dsp/SincInterpolator.h"

namespace brevanto::test {

namespace {

using report::FullScale;
using report::ReportRate;

double Linear(double db) { return std::pow(10.0, db / 20); }

// The played channels through the polynomial, crosstalk, filters and gain,
// in playback frames.
std::vector<double> Cable(const LoopModel& m, const report::Stimulus& s, int channel) {
  const Polynomial poly = PolynomialFor(m);
  const double leak = Linear(m.CrosstalkDb), gain = Linear(m.GainDb);
  dsp::Biquad hp, lp;
  if (m.HighPassHz > 0) hp = dsp::Biquad::HighPass(m.HighPassHz, ReportRate);
  if (m.LowPassHz > 0) lp = dsp::Biquad::LowPass(m.LowPassHz, ReportRate);
  auto bend = [&](double x) { return x + poly.C2 * x * x + poly.C3 * x * x * x; };
  std::vector<double> out(static_cast<size_t>(s.Frames()));
  for (size_t n = 0; n < out.size(); ++n) {
    // Dividing by FullScale makes full scale 1, the amplitude the polynomial's harmonic figures
    // refer to.
    const double self = bend(s.Samples[2 * n + static_cast<size_t>(channel)] / FullScale);
    const double other = bend(s.Samples[2 * n + static_cast<size_t>(1 - channel)] / FullScale);
    out[n] = gain * lp.Process(hp.Process(self + leak * other));
  }
  return out;
}

}  // namespace

Polynomial PolynomialFor(const LoopModel& m) {
  // A full-scale sine gives a fundamental of 1 + 3 C3 / 4, a 2nd harmonic of
  // C2 / 2 and a 3rd of C3 / 4.
  const double h2 = Linear(m.H2Db), h3 = Linear(m.H3Db);
  // The harmonics are relative to the fundamental: h3 = (C3/4) / (1 + 3 C3/4), solved for C3. The
  // next line solves h2 = (C2/2) / (1 + 3 C3/4) the same way. At -300 dB both are about 0, leaving
  // y = x.
  const double c3 = 4 * h3 / (1 - 3 * h3);
  return {2 * h2 * (1 + 0.75 * c3), c3};
}

std::vector<int64_t> LostFrames(const LoopModel& m, int64_t captureFrames) {
  std::vector<int64_t> lost;
  if (m.GlitchS <= 0) return lost;
  for (int k = 1;; ++k) {
    // The k-th loss falls k × GlitchS seconds in, rounded to a frame, until captureFrames.
    const auto at = std::llround(k * m.GlitchS * ReportRate);
    if (at >= captureFrames) break;
    lost.push_back(at);
  }
  return lost;
}

std::vector<int16_t> RunLoop(const LoopModel& m, const report::Stimulus& s, int64_t frames) {
  static const dsp::SincInterpolator interpolator;
  const double delay = std::round(m.LatencyMs * ReportRate / 1000);
  const double noise = Linear(m.NoiseDb);
  // Skips push the source index past the capture's end, so losses are listed 1000 frames further.
  const std::vector<int64_t> lost = LostFrames(m, frames + 1000);
  std::mt19937 random(m.Seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  std::vector<int16_t> capture(static_cast<size_t>(2 * frames));
  for (int c = 0; c < 2; ++c) {
    const std::vector<double> cable = Cable(m, s, c);
    size_t skipped = 0;
    for (int64_t n = 0; n < frames; ++n) {
      while (skipped < lost.size() && lost[skipped] <= n + static_cast<int64_t>(skipped)) ++skipped;
      const auto source = static_cast<double>(n + static_cast<int64_t>(skipped));
      // A faster capture clock covers less playback time per frame. The delay is a whole number of
      // frames, so at zero ppm `at` is whole and can index directly.
      const double at = source / (1 + m.RatePpm * 1e-6) - delay;
      double v =
          m.RatePpm == 0
              ? (at >= 0 && at < static_cast<double>(cable.size()) ? cable[static_cast<size_t>(at)] : 0)
              : interpolator.At(
                    [&cable](int64_t i) {
                      return i < 0 || i >= static_cast<int64_t>(cable.size()) ? 0.0 : cable[static_cast<size_t>(i)];
                    },
                    at);
      // One generator serves both channels in turn, so a seed always gives the same capture.
      v += noise * gauss(random);
      capture[static_cast<size_t>(2 * n + c)] =
          static_cast<int16_t>(std::clamp(std::round(v * FullScale), -32768.0, 32767.0));
    }
  }
  return capture;
}

}  // namespace brevanto::test
