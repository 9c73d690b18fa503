#include "LoopModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "audio/Biquad.h"

namespace brevanto::test {

namespace {

using report::FullScale;
using report::ReportRate;

double Linear(double db) { return std::pow(10.0, db / 20); }

// Band-limited interpolation for the clock offset: a Blackman-windowed sinc
// of 32 taps, tabulated at 4096 fractional positions and interpolated
// linearly between them.
class Interpolator {
 public:
  static constexpr int Taps = 32, Phases = 4096;
  Interpolator() : table_((Phases + 1) * Taps) {
    for (int p = 0; p <= Phases; ++p) {
      const double frac = static_cast<double>(p) / Phases;
      for (int t = 0; t < Taps; ++t) {
        const double x = t - (Taps / 2 - 1) - frac;  // distance from the wanted point
        const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / (Taps / 2)) +
                         0.08 * std::cos(2 * std::numbers::pi * x / (Taps / 2));
        table_[static_cast<size_t>(p * Taps + t)] = sinc * w;
      }
    }
  }
  // x at the fractional position `at`; zero outside x.
  double At(const std::vector<double>& x, double at) const {
    const double whole = std::floor(at);
    const double phase = (at - whole) * Phases;
    const int p = std::min(static_cast<int>(phase), Phases - 1);
    const double f = phase - p;
    const auto first = static_cast<int64_t>(whole) - (Taps / 2 - 1);
    double sum = 0;
    for (int t = 0; t < Taps; ++t) {
      const int64_t i = first + t;
      if (i < 0 || i >= static_cast<int64_t>(x.size())) continue;
      const double k =
          table_[static_cast<size_t>(p * Taps + t)] * (1 - f) + table_[static_cast<size_t>((p + 1) * Taps + t)] * f;
      sum += k * x[static_cast<size_t>(i)];
    }
    return sum;
  }

 private:
  std::vector<double> table_;
};

// The played channels through the polynomial, crosstalk, filters and gain,
// in playback frames.
std::vector<double> Cable(const LoopModel& m, const report::Stimulus& s, int channel) {
  const Polynomial poly = PolynomialFor(m);
  const double leak = Linear(m.CrosstalkDb), gain = Linear(m.GainDb);
  Biquad hp, lp;
  if (m.HighPassHz > 0) hp = Biquad::HighPass(m.HighPassHz, ReportRate);
  if (m.LowPassHz > 0) lp = Biquad::LowPass(m.LowPassHz, ReportRate);
  auto bend = [&](double x) { return x + poly.C2 * x * x + poly.C3 * x * x * x; };
  std::vector<double> out(static_cast<size_t>(s.Frames()));
  for (size_t n = 0; n < out.size(); ++n) {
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
  const double c3 = 4 * h3 / (1 - 3 * h3);
  return {2 * h2 * (1 + 0.75 * c3), c3};
}

std::vector<int64_t> LostFrames(const LoopModel& m, int64_t captureFrames) {
  std::vector<int64_t> lost;
  if (m.GlitchS <= 0) return lost;
  for (int k = 1;; ++k) {
    const auto at = std::llround(k * m.GlitchS * ReportRate);
    if (at >= captureFrames) break;
    lost.push_back(at);
  }
  return lost;
}

std::vector<int16_t> RunLoop(const LoopModel& m, const report::Stimulus& s, int64_t frames) {
  static const Interpolator interpolator;
  const double delay = std::round(m.LatencyMs * ReportRate / 1000);
  const double noise = Linear(m.NoiseDb);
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
      const double at = source / (1 + m.RatePpm * 1e-6) - delay;
      double v = m.RatePpm == 0
                     ? (at >= 0 && at < static_cast<double>(cable.size()) ? cable[static_cast<size_t>(at)] : 0)
                     : interpolator.At(cable, at);
      v += noise * gauss(random);
      capture[static_cast<size_t>(2 * n + c)] =
          static_cast<int16_t>(std::clamp(std::round(v * FullScale), -32768.0, 32767.0));
    }
  }
  return capture;
}

}  // namespace brevanto::test
