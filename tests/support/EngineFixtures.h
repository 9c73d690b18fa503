#pragma once
// Small builders shared by the engine tests and benchmark: a state with the start-up
// defaults (on the heap: the state is large) and analysis blocks.

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "engine/Defaults.h"
#include "engine/SignalState.h"

namespace brevanto::test {

inline std::unique_ptr<SignalState> DefaultState() {
  auto s = std::make_unique<SignalState>();
  ApplyEngineDefaults(*s);
  s->NoiseRng.seed(12345);
  return s;
}

// amplitude x sin(2 pi f n / 44100 + phase), rounded, for n = 0..4409.
inline Block SineBlock(double amplitude, double freq, double phase = 0) {
  Block b{};
  for (int n = 0; n < BlockFramesConst; ++n) {
    b[n] =
        static_cast<int16_t>(std::lrint(amplitude * std::sin(2 * std::numbers::pi * freq * n / SampleRateHz + phase)));
  }
  return b;
}

// Uniform full-range samples, the same for the same seed.
inline Block NoiseBlock(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> draw(-32768, 32767);
  Block b;
  for (int16_t& v : b) v = static_cast<int16_t>(draw(rng));
  return b;
}

inline Block ConstantBlock(int16_t value) {
  Block b;
  b.fill(value);
  return b;
}

}  // namespace brevanto::test
