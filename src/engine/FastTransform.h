#pragma once
// The 4096-point transform behind CalcSpectrum: a radix-2 decimation-in-time
// FFT whose every butterfly rounds exactly as the plain textbook loop does
// (twiddles by recurrence in double, 3.1416 as the angle constant, results
// stored in single precision), but laid out for vector units. Within one
// stage the butterflies touch disjoint pairs, so their order is free; the
// twiddles do not depend on the data and are computed once.

#include "engine/SignalFormat.h"

namespace brevanto {

constexpr int TransformSize = 4096;

// Which vector code runs: the widest the CPU has, or at most AVX2, or plain
// x86-64 (so that tests and benchmarks reach every path on a wide machine).
enum class VectorUnit { Widest, UpToAvx2, Baseline };

// Magnitudes, scaled by 2/4096, of bins 0..lastBin (at most 2047) of the
// transforms of positions 1..4096 of two blocks. Nothing past lastBin is
// written.
void MagnitudeSpectra(const Block& left, const Block& right, int lastBin, float* leftOut, float* rightOut,
                      VectorUnit unit = VectorUnit::Widest);

}  // namespace brevanto
