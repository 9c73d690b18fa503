/*
 * Checks the A-weighting curve against the standard's table, then BandMeanSquare over an averaged
 * power spectrum. One case uses a tone mixed with out-of-band content and DC, one uses a low tone
 * under A-weighting, and one uses seeded white noise. The band sum must keep only the in-band
 * power and ignore everything outside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "report/BandPower.h"

namespace brevanto::test {
namespace {

using report::Weighting;

TEST(AWeighting, MatchesTheStandardsTable) {
  // IEC 61672-1, dB, at the exact frequencies 1000 x 10^(n/10) behind the
  // nominal 31.5 Hz, 63 Hz, ... 16 kHz.
  const std::pair<int, double> table[] = {{-15, -39.4}, {-12, -26.2}, {-9, -16.1}, {-6, -8.6}, {-3, -3.2},
                                          {0, 0.0},     {3, 1.2},     {6, 1.0},    {9, -1.1},  {12, -6.6}};
  for (auto [n, db] : table) {
    // n runs in tenths of a decade around 1 kHz; for example, n = -15 gives 1000 * 10^-1.5 = 31.62
    // Hz.
    const double hz = 1000 * std::pow(10.0, n / 10.0);
    EXPECT_NEAR(20 * std::log10(report::AWeighting(hz)), db, 0.1) << hz << " Hz";
  }
}

// Samples are spaced for 44100 Hz, so 44100 frames hold one second of the tone.
std::vector<double> Sine(double hz, double amplitude, int frames) {
  std::vector<double> x(static_cast<size_t>(frames));
  for (int n = 0; n < frames; ++n)
    x[static_cast<size_t>(n)] = amplitude * std::sin(2 * std::numbers::pi * hz * n / 44100);
  return x;
}

TEST(BandMeanSquare, HoldsTheSinesInTheBandAndNothingOutside) {
  std::vector<double> x = Sine(1000, 0.5, 44100);
  const std::vector<double> outside = Sine(21000, 0.5, 44100);
  for (size_t n = 0; n < x.size(); ++n) x[n] += outside[n] + 0.25;  // above the band, and DC
  const report::PowerSpectrum p = report::AveragedPowerSpectrum(x, 8192);
  // Neither the 21 kHz tone nor the DC offset may enter the 20 Hz to 20 kHz band. Only the
  // 0.5-amplitude tone remains, 20 log10(0.5) = -6.02 dB, so a full-scale sine reads 0 dB.
  EXPECT_NEAR(report::DbfsOfMeanSquare(report::BandMeanSquare(p, 20, 20000, Weighting::Flat)), 20 * std::log10(0.5),
              0.01);
  // 100 Hz A-weighted: -19.1 dB.
  const report::PowerSpectrum low = report::AveragedPowerSpectrum(Sine(100, 1, 44100), 8192);
  EXPECT_NEAR(report::DbfsOfMeanSquare(report::BandMeanSquare(low, 20, 20000, Weighting::A)), -19.1, 0.1);
}

TEST(BandMeanSquare, OfWhiteNoiseIsItsShareOfTheBand) {
  // The fixed seed makes the noise, and so the 3% margin, repeatable.
  std::mt19937 random(3);
  std::normal_distribution<double> gauss(0, 0.01);
  std::vector<double> x(88200);
  for (double& v : x) v = gauss(random);
  const report::PowerSpectrum p = report::AveragedPowerSpectrum(x, 8192);
  // A standard deviation of 0.01 gives a total mean square of 1e-4, spread evenly up to 22050 Hz.
  // The band holds 19980 / 22050 of it, about 0.906, or 9.06e-5.
  const double share = (20000.0 - 20) / 22050;
  EXPECT_NEAR(report::BandMeanSquare(p, 20, 20000, Weighting::Flat), 1e-4 * share, 1e-4 * share * 0.03);
}

}  // namespace
}  // namespace brevanto::test
