/*
 * Runs real FFTs of any length through FFTW. Plans are made once per length and direction and kept
 * in a map guarded by a mutex. Each transform then allocates its own buffers and runs the shared
 * plan on them through FFTW's new-array execute calls, so concurrent transforms share plans but
 * not arrays.
 */
#include "dsp/FftwTransforms.h"

#include <fftw3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace brevanto::dsp {

namespace {

struct FftwFree {
  void operator()(void* p) const { fftw_free(p); }
};
using RealBuffer = std::unique_ptr<double[], FftwFree>;
using ComplexBuffer = std::unique_ptr<fftw_complex[], FftwFree>;

RealBuffer AllocReal(int n) { return RealBuffer(fftw_alloc_real(static_cast<size_t>(n))); }
ComplexBuffer AllocComplex(int n) { return ComplexBuffer(fftw_alloc_complex(static_cast<size_t>(n / 2 + 1))); }

enum class Direction { Forward, Inverse };

// Plans live as long as the program: they are few (one per length and
// direction) and any thread may be running one.
fftw_plan PlanFor(int n, Direction direction) {
  static std::mutex mutex;
  static std::map<std::pair<int, Direction>, fftw_plan> plans;
  std::lock_guard<std::mutex> lock(mutex);
  // A null placeholder is inserted first, so one lookup both finds and reserves the entry. It is
  // erased again if planning fails, so a later call retries instead of getting a null plan.
  auto [it, added] = plans.try_emplace({n, direction}, nullptr);
  if (added) {
    // FFTW_ESTIMATE leaves the arrays alone and plans in microseconds;
    // measuring would cost seconds for the long lengths.
    RealBuffer real = AllocReal(n);
    ComplexBuffer bins = AllocComplex(n);
    it->second = direction == Direction::Forward ? fftw_plan_dft_r2c_1d(n, real.get(), bins.get(), FFTW_ESTIMATE)
                                                 : fftw_plan_dft_c2r_1d(n, bins.get(), real.get(), FFTW_ESTIMATE);
    if (!it->second) {
      plans.erase(it);
      throw std::runtime_error("FFTW could not plan a transform of " + std::to_string(n) + " points");
    }
  }
  return it->second;
}

bool HasOnlySmallFactors(int n) {
  for (int f : {2, 3, 5, 7}) {
    while (n % f == 0) n /= f;
  }
  return n == 1;
}

}  // namespace

int FastLength(int minimum) {
  // Clamped to 1, since for n = 0 the factor loop would never end. For example, minimum 1001 steps
  // up to 1008 = 2^4 * 3^2 * 7.
  int n = std::max(minimum, 1);
  while (!HasOnlySmallFactors(n)) ++n;
  return n;
}

Spectrum ForwardTransform(std::span<const double> x, int n) {
  const fftw_plan plan = PlanFor(n, Direction::Forward);
  RealBuffer in = AllocReal(n);
  ComplexBuffer out = AllocComplex(n);
  const size_t used = std::min(x.size(), static_cast<size_t>(n));
  std::copy_n(x.begin(), used, in.get());
  // Zero padding: with 3 samples and n = 8, points 3..7 are 0 and 5 bins come back.
  std::fill(in.get() + used, in.get() + n, 0.0);
  fftw_execute_dft_r2c(plan, in.get(), out.get());
  // std::complex<double> is laid out as double[2], as fftw_complex is.
  const auto* bins = reinterpret_cast<const std::complex<double>*>(out.get());
  return Spectrum(bins, bins + n / 2 + 1);
}

std::vector<double> InverseTransform(std::span<const std::complex<double>> bins, int n) {
  if (bins.size() != static_cast<size_t>(n / 2 + 1)) throw std::invalid_argument("inverse transform: wrong bin count");
  const fftw_plan plan = PlanFor(n, Direction::Inverse);
  // A fresh copy of the bins is made, since FFTW's c2r transforms may overwrite their input.
  ComplexBuffer in = AllocComplex(n);
  RealBuffer out = AllocReal(n);
  std::copy(bins.begin(), bins.end(), reinterpret_cast<std::complex<double>*>(in.get()));
  fftw_execute_dft_c2r(plan, in.get(), out.get());
  std::vector<double> x(out.get(), out.get() + n);
  // FFTW's c2r transform is unnormalised and returns n times the signal.
  const double scale = 1.0 / n;
  for (double& v : x) v *= scale;
  return x;
}

}  // namespace brevanto::dsp
