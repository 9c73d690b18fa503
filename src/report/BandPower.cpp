/*
 * Computes averaged power spectra with a Blackman-Harris window, sums bands of them with optional
 * A-weighting, and turns them into dBFS curves on a log frequency grid. AveragedPowerSpectrum
 * scales the bins so that they add up to mean square. BandMeanSquare reads that sum directly,
 * while SpectrumCurve multiplies by the noise bandwidth so that a sine's peak bin reads the sine's
 * own level. Zero or negative power reads as -300 dB.
 */
#include "report/BandPower.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "dsp/FftwTransforms.h"
#include "report/ReportStimulus.h"

namespace brevanto::report {

namespace {

// The floor and, negated, the ceiling of every dB figure here.
constexpr double FloorDb = -300;

// The unnormalised A-weighting magnitude from its four corner frequencies in Hz, each squared once
// as p1 to p4.
double AWeightingShape(double hz) {
  const double f2 = hz * hz;
  const double p1 = 20.598997 * 20.598997, p2 = 107.65265 * 107.65265;
  const double p3 = 737.86223 * 737.86223, p4 = 12194.217 * 12194.217;
  return p4 * f2 * f2 / ((f2 + p1) * std::sqrt((f2 + p2) * (f2 + p3)) * (f2 + p4));
}

// Rounds to the nearest bin; for example, 1000 Hz with BinHz 5.86 gives 170.6, which rounds to
// 171.
int BinAt(const PowerSpectrum& p, double hz) { return static_cast<int>(std::lround(hz / p.BinHz)); }

}  // namespace

double AWeighting(double hz) {
  // Computed once, on the first call, so the weighting at 1 kHz is exactly 1.
  static const double atKiloHertz = AWeightingShape(1000);
  return AWeightingShape(hz) / atKiloHertz;
}

// Clamped both ways, so that a division by nothing cannot give an infinite
// figure.
double Db(double ratio) { return ratio > 0 ? std::clamp(20 * std::log10(ratio), FloorDb, -FloorDb) : FloorDb; }

double DbfsOfMeanSquare(double meanSquare) {
  // A full-scale sine's mean square of 0.5 reads 0 dBFS, and 0.05 reads -10 dBFS.
  return meanSquare > 0 ? std::max(10 * std::log10(meanSquare / 0.5), FloorDb) : FloorDb;
}

std::vector<double> BlackmanHarris(int n) {
  std::vector<double> w(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // cos 2x and cos 3x from cos x: one cosine per point.
    const double c = std::cos(2 * std::numbers::pi * i / n);
    // 0.35875, 0.48829, 0.14128 and 0.01168 are the 4-term Blackman-Harris coefficients.
    w[static_cast<size_t>(i)] = 0.35875 - 0.48829 * c + 0.14128 * (2 * c * c - 1) - 0.01168 * (4 * c * c - 3) * c;
  }
  return w;
}

PowerSpectrum AveragedPowerSpectrum(std::span<const double> x, int length, int rate) {
  const int n = std::min<int>(length, static_cast<int>(x.size()));
  PowerSpectrum p;
  // Fewer than 16 usable points give an empty spectrum with BinHz 0, and both readers below treat
  // that as nothing.
  if (n < 16) return p;
  const std::vector<double> w = BlackmanHarris(n);
  const double sum = std::accumulate(w.begin(), w.end(), 0.0);
  const double sumSquares = std::inner_product(w.begin(), w.end(), w.begin(), 0.0);
  p.BinHz = static_cast<double>(rate) / n;
  // The equivalent noise bandwidth in bins, about 2 for this window.
  p.NoiseBandwidth = n * sumSquares / (sum * sum);
  p.Power.assign(static_cast<size_t>(n / 2 + 1), 0.0);

  const size_t hop = static_cast<size_t>(n / 2);
  // Since n is at most x.size(), this cannot underflow. For example, 10000 samples with n 4096
  // give a hop of 2048 and (5904 / 2048) + 1 = 3 segments; the samples after the last full segment
  // go unused.
  const size_t segments = (x.size() - static_cast<size_t>(n)) / hop + 1;
  std::vector<double> piece(static_cast<size_t>(n));
  for (size_t s = 0; s < segments; ++s) {
    const auto part = x.subspan(s * hop, static_cast<size_t>(n));
    // Removing each segment's mean keeps a DC offset from leaking through the window into the low
    // bins.
    const double mean = std::accumulate(part.begin(), part.end(), 0.0) / n;
    for (size_t i = 0; i < piece.size(); ++i) piece[i] = (part[i] - mean) * w[i];
    const dsp::Spectrum bins = dsp::ForwardTransform(piece, n);
    for (size_t k = 0; k < bins.size(); ++k) p.Power[k] += std::norm(bins[k]);
  }
  // Parseval with the window's power: one-sided bins count twice, except
  // DC and (for even n) the last.
  const double scale = 2.0 / (static_cast<double>(n) * sumSquares * static_cast<double>(segments));
  for (double& v : p.Power) v *= scale;
  // DC and the Nyquist bin have no mirror image, so their doubling from the scale above is undone.
  p.Power.front() /= 2;
  if (n % 2 == 0) p.Power.back() /= 2;
  return p;
}

double BandMeanSquare(const PowerSpectrum& p, double lowHz, double highHz, Weighting w) {
  if (p.Power.empty()) return 0;
  // Starting at bin 1 or higher keeps DC out of every band; if lowHz is above highHz, the loop
  // does not run and the result is 0.
  const int first = std::max(BinAt(p, lowHz), 1);
  const int last = std::min(BinAt(p, highHz), static_cast<int>(p.Power.size()) - 1);
  double total = 0;
  for (int k = first; k <= last; ++k) {
    // The gain is squared because the bins hold power.
    const double gain = w == Weighting::A ? AWeighting(k * p.BinHz) : 1.0;
    total += p.Power[static_cast<size_t>(k)] * gain * gain;
  }
  return total;
}

std::vector<double> LogFrequencies(double lowHz, double highHz, int perOctave) {
  std::vector<double> grid;
  for (int i = 0;; ++i) {
    const double hz = lowHz * std::exp2(static_cast<double>(i) / perOctave);
    // The 1e-9 tolerance keeps highHz itself in the grid despite rounding: LogFrequencies(20,
    // 20480, 1) gives 20, 40, and so on up to 20480, 11 points.
    if (hz > highHz * (1 + 1e-9)) break;
    grid.push_back(hz);
  }
  return grid;
}

std::vector<CurvePoint> SpectrumCurve(const PowerSpectrum& p, std::span<const double> grid, int perOctave, Reduce r) {
  std::vector<CurvePoint> curve;
  if (p.Power.empty()) return curve;
  // The factor half a grid step away; for 3 per octave it is 2^(1/6), about 1.1225.
  const double half = std::exp2(0.5 / perOctave);
  const int top = static_cast<int>(p.Power.size()) - 1;
  for (double hz : grid) {
    // For example, hz 20 with BinHz 5.86 and 3 per octave gives first = ceil(3.04) = 4 and last =
    // floor(3.83) = 3, so the nearest bin, 3, is used.
    const int first = std::clamp(static_cast<int>(std::ceil(hz / half / p.BinHz)), 0, top);
    const int last = std::clamp(static_cast<int>(std::floor(hz * half / p.BinHz)), 0, top);
    double value = 0;
    if (last < first) {
      value = p.Power[static_cast<size_t>(std::clamp(BinAt(p, hz), 0, top))];
    } else {
      for (int k = first; k <= last; ++k) {
        const double v = p.Power[static_cast<size_t>(k)];
        // For Mean, each bin is divided by the count as it is added, so the sum is the mean.
        value = r == Reduce::Peak ? std::max(value, v) : value + v / (last - first + 1);
      }
    }
    // Multiplying by the noise bandwidth undoes the window's spread, so a sine's peak bin reads
    // its full mean square.
    curve.push_back({hz, DbfsOfMeanSquare(value * p.NoiseBandwidth)});
  }
  return curve;
}

}  // namespace brevanto::report
