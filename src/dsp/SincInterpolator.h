#pragma once
// Band-limited interpolation between samples, for a clock that runs at a
// slightly different rate: a Blackman-windowed sinc of 32 taps, tabulated at
// 4096 fractional positions and interpolated linearly between them. The
// value at position p needs the samples from floor(p) - 15 to floor(p) + 16.

#include <cmath>
#include <cstdint>
#include <vector>

namespace brevanto::dsp {

class SincInterpolator {
 public:
  static constexpr int Taps = 32, Phases = 4096;
  // Samples needed after floor(p).
  static constexpr int Lookahead = Taps / 2;

  SincInterpolator();

  // The signal at position `at`, from `sample(i)` for whole positions i.
  template <typename Sample>
  double At(const Sample& sample, double at) const {
    const double whole = std::floor(at);
    const double phase = (at - whole) * Phases;
    const int p = std::min(static_cast<int>(phase), Phases - 1);
    const double f = phase - p;
    const int64_t first = static_cast<int64_t>(whole) - (Lookahead - 1);
    const double* low = &table_[static_cast<size_t>(p * Taps)];
    const double* high = low + Taps;
    double sum = 0;
    for (int t = 0; t < Taps; ++t) sum += (low[t] * (1 - f) + high[t] * f) * sample(first + t);
    return sum;
  }

 private:
  std::vector<double> table_;
};

}  // namespace brevanto::dsp
