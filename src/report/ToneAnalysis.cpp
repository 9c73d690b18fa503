#include "report/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

#include "report/BandPower.h"
#include "report/ReportStimulus.h"

namespace brevanto::report {

namespace {

// exp(i w n) for n = 0, 1, 2, ... by rotation, set exactly now and then so
// that rounding cannot build up over a long stretch.
class Rotor {
 public:
  Rotor(double hz, int rate) : w_(2 * std::numbers::pi * hz / rate), step_(std::polar(1.0, w_)) {}
  std::complex<double> Next() {
    if (n_ % 1024 == 0) z_ = std::polar(1.0, w_ * static_cast<double>(n_));
    const std::complex<double> now = z_;
    z_ *= step_;
    ++n_;
    return now;
  }

 private:
  double w_;
  std::complex<double> step_, z_{1, 0};
  long n_ = 0;
};

// Solves a x = b (a is m x m, row-major) by Gaussian elimination
// with partial pivoting.
std::vector<double> Solve(std::vector<double> a, std::vector<double> b) {
  const size_t m = b.size();
  for (size_t c = 0; c < m; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < m; ++r) {
      if (std::abs(a[r * m + c]) > std::abs(a[pivot * m + c])) pivot = r;
    }
    if (a[pivot * m + c] == 0) return std::vector<double>(m, 0.0);  // nothing to fit
    for (size_t k = 0; k < m; ++k) std::swap(a[c * m + k], a[pivot * m + k]);
    std::swap(b[c], b[pivot]);
    for (size_t r = c + 1; r < m; ++r) {
      const double f = a[r * m + c] / a[c * m + c];
      for (size_t k = c; k < m; ++k) a[r * m + k] -= f * a[c * m + k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(m);
  for (size_t c = m; c-- > 0;) {
    double v = b[c];
    for (size_t k = c + 1; k < m; ++k) v -= a[c * m + k] * x[k];
    x[c] = v / a[c * m + c];
  }
  return x;
}

// The fitting functions, sample by sample: 1, then cos and sin at each
// frequency.
class SineBasis {
 public:
  SineBasis(std::span<const double> hz, int rate) : hz_(hz.begin(), hz.end()), rate_(rate) { Restart(); }
  size_t Size() const { return 1 + 2 * hz_.size(); }
  void Restart() {
    rotors_.clear();
    for (double f : hz_) rotors_.emplace_back(f, rate_);
  }
  void Next(std::vector<double>& out) {
    out[0] = 1;
    for (size_t j = 0; j < rotors_.size(); ++j) {
      const std::complex<double> z = rotors_[j].Next();
      out[1 + 2 * j] = z.real();
      out[2 + 2 * j] = z.imag();
    }
  }

 private:
  std::vector<double> hz_;
  int rate_;
  std::vector<Rotor> rotors_;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  auto mid = v.begin() + static_cast<long>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

double WrapPhase(double p) { return std::remainder(p, 2 * std::numbers::pi); }

}  // namespace

ToneMeter::ToneMeter(std::span<const double> x, int rate)
    : weighted_(BlackmanHarris(static_cast<int>(x.size()))), rate_(rate) {
  windowSum_ = std::accumulate(weighted_.begin(), weighted_.end(), 0.0);
  for (size_t n = 0; n < x.size(); ++n) weighted_[n] *= x[n];
}

double ToneMeter::Amplitude(double hz) const {
  if (windowSum_ <= 0) return 0;
  Rotor rotor(-hz, rate_);
  std::complex<double> sum = 0;
  for (double v : weighted_) sum += v * rotor.Next();
  return 2 * std::abs(sum) / windowSum_;
}

std::vector<double> RemoveSines(std::span<const double> x, std::span<const double> hz, int rate) {
  SineBasis basis(hz, rate);
  const size_t m = basis.Size();
  std::vector<double> gram(m * m, 0.0), moments(m, 0.0), b(m);
  for (double v : x) {
    basis.Next(b);
    for (size_t i = 0; i < m; ++i) {
      moments[i] += b[i] * v;
      for (size_t k = i; k < m; ++k) gram[i * m + k] += b[i] * b[k];
    }
  }
  for (size_t i = 0; i < m; ++i) {
    for (size_t k = 0; k < i; ++k) gram[i * m + k] = gram[k * m + i];
  }
  const std::vector<double> c = Solve(gram, moments);
  std::vector<double> residual(x.begin(), x.end());
  basis.Restart();
  for (double& v : residual) {
    basis.Next(b);
    v -= std::inner_product(c.begin(), c.end(), b.begin(), 0.0);
  }
  return residual;
}

double MeasureFrequency(std::span<const double> x, double nominalHz, int rate) {
  // Blocks of whole periods of the nominal tone, so that its harmonics and
  // its mirror image cancel within each block.
  const double periods = std::ceil(0.01 * nominalHz);
  const auto block = static_cast<size_t>(std::lround(periods * rate / nominalHz));
  const size_t blocks = x.size() / block;
  if (blocks < 3) return nominalHz;
  std::vector<double> phases;
  Rotor rotor(-nominalHz, rate);
  for (size_t b = 0; b < blocks; ++b) {
    std::complex<double> sum = 0;
    for (size_t n = b * block; n < (b + 1) * block; ++n) sum += x[n] * rotor.Next();
    phases.push_back(std::arg(sum));
  }
  std::vector<double> advances;
  for (size_t b = 1; b < blocks; ++b) advances.push_back(WrapPhase(phases[b] - phases[b - 1]));

  // Steady advances lie close together; a glitch's step stands out from
  // them. The floor keeps a noiseless loop from rejecting everything.
  const double median = Median(advances);
  std::vector<double> spread;
  for (double a : advances) spread.push_back(std::abs(a - median));
  const double limit = std::max(5 * 1.4826 * Median(spread), 1e-3);
  double sum = 0;
  int used = 0;
  for (double a : advances) {
    if (std::abs(a - median) <= limit) {
      sum += a;
      ++used;
    }
  }
  const double advance = sum / used;
  return nominalHz + advance / (2 * std::numbers::pi) * rate / static_cast<double>(block);
}

}  // namespace brevanto::report
