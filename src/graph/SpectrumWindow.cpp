#include "graph/SpectrumWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <mutex>
#include <numbers>
#include <vector>

#include "dsp/FftwTransforms.h"

namespace brevanto {

namespace {

constexpr int Points = 4096;

struct Named {
  SpectrumWindow Window;
  std::string_view Name;
};
constexpr std::array<Named, 3> Names{{{SpectrumWindow::None, "None"},
                                      {SpectrumWindow::Hann, "Hann"},
                                      {SpectrumWindow::BlackmanHarris, "Blackman-Harris"}}};

// Periodic windows of the transform's length (the four-term Blackman-Harris
// of 92 dB side lobes), scaled so that they sum to the length: a sine
// centred on a bin then gives the same magnitude as without a window.
std::vector<double> Coefficients(SpectrumWindow window, int points) {
  std::vector<double> w(static_cast<size_t>(points), 1.0);
  if (window == SpectrumWindow::None) return w;
  const std::array<double, 4> a = window == SpectrumWindow::Hann
                                      ? std::array<double, 4>{0.5, 0.5, 0, 0}
                                      : std::array<double, 4>{0.35875, 0.48829, 0.14128, 0.01168};
  double sum = 0;
  for (int n = 0; n < points; ++n) {
    const double phase = 2 * std::numbers::pi * n / points;
    w[static_cast<size_t>(n)] = a[0] - a[1] * std::cos(phase) + a[2] * std::cos(2 * phase) - a[3] * std::cos(3 * phase);
    sum += w[static_cast<size_t>(n)];
  }
  for (double& c : w) c *= points / sum;
  return w;
}

// The coefficients of each size, made on first use; the map's
// entries never move, so a reference stays good after the lock is let go.
const std::vector<double>& CoefficientsOf(SpectrumWindow window, int points) {
  static std::mutex lock;
  static std::map<std::pair<SpectrumWindow, int>, std::vector<double>> made;
  const std::lock_guard hold(lock);
  auto at = made.find({window, points});
  if (at == made.end()) at = made.emplace(std::pair{window, points}, Coefficients(window, points)).first;
  return at->second;
}

}  // namespace

std::string_view SpectrumWindowName(SpectrumWindow window) { return Names[static_cast<size_t>(window)].Name; }

std::optional<SpectrumWindow> ParseSpectrumWindow(std::string_view name) {
  for (const Named& n : Names) {
    if (n.Name == name) return n.Window;
  }
  return std::nullopt;
}

void WindowedMagnitudes(const Block& block, SpectrumWindow window, SpectrumRow& out) {
  // Samples 1..Points, the ones the tick's transform reads.
  std::vector<float> bins;
  WindowedMagnitudes(std::span<const int16_t>(block).subspan(1, Points), window, bins);
  std::copy_n(bins.begin(), SpectrumBinsConst + 1, out.begin());
}

bool IsAnalyserSize(int points) {
  return std::find(AnalyserSizes.begin(), AnalyserSizes.end(), points) != AnalyserSizes.end();
}

void WindowedMagnitudes(std::span<const int16_t> samples, SpectrumWindow window, std::vector<float>& out) {
  const int points = static_cast<int>(samples.size());
  const std::vector<double>& w = CoefficientsOf(window, points);
  std::vector<double> x(samples.size());
  for (size_t n = 0; n < x.size(); ++n) x[n] = samples[n] * w[n];
  const dsp::Spectrum bins = dsp::ForwardTransform(x, points);
  out.resize(bins.size());
  for (size_t b = 0; b < bins.size(); ++b) out[b] = static_cast<float>(std::abs(bins[b]) * 2 / points);
}

}  // namespace brevanto
