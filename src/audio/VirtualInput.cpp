/*
 * Converts delays to frames and builds the seeded Gaussian noise floor.
 */
#include "audio/VirtualInput.h"

#include <cmath>

#include "engine/SignalFormat.h"

namespace brevanto {

int64_t FramesOf(double seconds) { return std::llround(seconds * SampleRateHz); }

NoiseFloor::NoiseFloor(const VirtualConfig& config, unsigned seed) : rng_(seed) {
  // Gives noise_db RMS: -60 dB gives about 32.8.
  const float sigma = static_cast<float>(32767 * std::pow(10.0, config.NoiseDb / 20));
  // A non-positive sigma is invalid, so 1.0 fills in.
  noisy_ = sigma > 1e-4f;
  noise_ = std::normal_distribution<float>(0.0f, noisy_ ? sigma : 1.0f);
}

}  // namespace brevanto
