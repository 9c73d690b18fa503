#pragma once
// Second-order high-pass and low-pass sections after the audio EQ cookbook
// (Robert Bristow-Johnson), used for the virtual cable's frequency response.

#include <complex>

namespace brevanto::dsp {

class Biquad {
 public:
  // A section that passes everything unchanged.
  Biquad() = default;
  static Biquad HighPass(double cornerHz, double sampleRate, double q = 0.70710678118654752);
  static Biquad LowPass(double cornerHz, double sampleRate, double q = 0.70710678118654752);

  double Process(double x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }
  void Clear() { z1_ = z2_ = 0; }

  // |H| at `hz` on the unit circle.
  double Magnitude(double hz, double sampleRate) const;

 private:
  // Coefficients normalised by a0.
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;  // transposed direct form II state
};

}  // namespace brevanto::dsp
