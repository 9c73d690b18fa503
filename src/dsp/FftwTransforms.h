#pragma once
// Real transforms of any length through FFTW. FFTW's planner is not
// thread-safe, so every plan is made here, once per length and direction,
// under one lock; running a plan is thread-safe, so transforms of the same
// length may run on several threads at once.

#include <complex>
#include <span>
#include <vector>

namespace brevanto::dsp {

using Spectrum = std::vector<std::complex<double>>;

// The smallest length >= `minimum` made of the factors 2, 3, 5 and 7, which
// FFTW transforms fastest.
int FastLength(int minimum);

// Bins 0..n/2 of the transform of `x`, zero-padded (or cut) to `n` points.
Spectrum ForwardTransform(std::span<const double> x, int n);

// The `n` real points whose transform has bins 0..n/2 `bins`, scaled by 1/n
// so that InverseTransform(ForwardTransform(x, n), n) gives x back.
std::vector<double> InverseTransform(std::span<const std::complex<double>> bins, int n);

}  // namespace brevanto::dsp
