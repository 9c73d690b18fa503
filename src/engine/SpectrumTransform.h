#pragma once
// The 4096-point transform behind CalcSpectrum: a radix-2 decimation-in-time
// FFT whose every butterfly rounds exactly as the plain textbook loop does
// (twiddles by recurrence in double, 3.1416 as the angle constant, results
// stored in single precision), but laid out for vector units. Within one
// stage the butterflies touch disjoint pairs, so their order is free; the
// twiddles do not depend on the data and are computed once.

#include "engine/SignalState.h"

namespace brevanto {

constexpr int TransformSize = 4096;

// One channel's working arrays, 0-based: element p holds the textbook's
// 1-based element p + 1.
struct alignas(64) TransformArrays {
  float Re[TransformSize];
  float Im[TransformSize];
};

// Loads positions 1..4096 of the block in bit-reversed order, Im = 0.
void LoadBitReversed(const Block& x, TransformArrays& t);

// The twelve butterfly stages, forward (kernel e^-i theta), in place.
void Transform(TransformArrays& t);

}  // namespace brevanto
