#include "graph/SpectrumWindow.h"

#include <array>
#include <cmath>
#include <complex>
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
// of 92 dB side lobes), scaled so that they sum to the length: a sine on a
// bin then reads its amplitude as without a window.
std::vector<double> Coefficients(SpectrumWindow window) {
  std::vector<double> w(Points, 1.0);
  if (window == SpectrumWindow::None) return w;
  const std::array<double, 4> a = window == SpectrumWindow::Hann
                                      ? std::array<double, 4>{0.5, 0.5, 0, 0}
                                      : std::array<double, 4>{0.35875, 0.48829, 0.14128, 0.01168};
  double sum = 0;
  for (int n = 0; n < Points; ++n) {
    const double phase = 2 * std::numbers::pi * n / Points;
    w[static_cast<size_t>(n)] = a[0] - a[1] * std::cos(phase) + a[2] * std::cos(2 * phase) - a[3] * std::cos(3 * phase);
    sum += w[static_cast<size_t>(n)];
  }
  for (double& c : w) c *= Points / sum;
  return w;
}

const std::vector<double>& CoefficientsOf(SpectrumWindow window) {
  static const std::array<std::vector<double>, 3> all = {Coefficients(SpectrumWindow::None),
                                                         Coefficients(SpectrumWindow::Hann),
                                                         Coefficients(SpectrumWindow::BlackmanHarris)};
  return all[static_cast<size_t>(window)];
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
  const std::vector<double>& w = CoefficientsOf(window);
  std::vector<double> x(Points);
  for (size_t n = 0; n < Points; ++n) x[n] = block[n + 1] * w[n];
  const dsp::Spectrum bins = dsp::ForwardTransform(x, Points);
  for (int b = 0; b <= SpectrumBinsConst; ++b) {
    out[static_cast<size_t>(b)] = static_cast<float>(std::abs(bins[static_cast<size_t>(b)]) * 2 / Points);
  }
}

}  // namespace brevanto
