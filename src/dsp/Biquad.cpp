/*
 * Computes cookbook high-pass and low-pass coefficients, each divided by a0 so that Process only
 * multiplies, and evaluates the section's gain at a given frequency.
 */
#include "dsp/Biquad.h"

#include <cmath>
#include <numbers>

namespace brevanto::dsp {

namespace {

struct Prewarp {
  double Cos, Alpha;
};

Prewarp Warp(double cornerHz, double sampleRate, double q) {
  // For example, cornerHz = sampleRate/4 gives w0 = pi/2 and Cos = 0, and with q = 0.7071 it gives
  // Alpha = 0.7071.
  const double w0 = 2 * std::numbers::pi * cornerHz / sampleRate;
  return {std::cos(w0), std::sin(w0) / (2 * q)};
}

}  // namespace

Biquad Biquad::HighPass(double cornerHz, double sampleRate, double q) {
  const Prewarp p = Warp(cornerHz, sampleRate, q);
  const double a0 = 1 + p.Alpha;
  Biquad f;
  // In that example a0 = 1.7071, so b0 = b2 = 0.2929, b1 = -0.5858, a1 = 0 and a2 = 0.1716.
  f.b0_ = (1 + p.Cos) / 2 / a0;
  f.b1_ = -(1 + p.Cos) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * p.Cos / a0;
  f.a2_ = (1 - p.Alpha) / a0;
  return f;
}

Biquad Biquad::LowPass(double cornerHz, double sampleRate, double q) {
  const Prewarp p = Warp(cornerHz, sampleRate, q);
  const double a0 = 1 + p.Alpha;
  Biquad f;
  f.b0_ = (1 - p.Cos) / 2 / a0;
  f.b1_ = (1 - p.Cos) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * p.Cos / a0;
  f.a2_ = (1 - p.Alpha) / a0;
  return f;
}

double Biquad::Magnitude(double hz, double sampleRate) const {
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((b0_ + b1_ * z1 + b2_ * z2) / (1.0 + a1_ * z1 + a2_ * z2));
}

}  // namespace brevanto::dsp
