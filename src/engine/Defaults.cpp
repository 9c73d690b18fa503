#include "engine/Defaults.h"

#include <chrono>

namespace brevanto {

namespace {

void SeedNoise(SignalState& s) {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  s.NoiseRng.seed(static_cast<std::mt19937::result_type>(now ^ (now >> 32)));
}

}  // namespace

void ApplyEngineDefaults(SignalState& s) {
  s.GeneratorOn = true;
  SetGeneratorMode(s, GeneratorMode::Sine);
  s.PulseWidthL = s.PulseWidthR = 1;
  s.FreqL = 10.0f;
  s.FreqR = 20.0f;
  // Slot 1 keeps 0 until its first block; slot 2 shows the floor until a
  // recording device delivers.
  s.ToneDbL[2] = s.ToneDbR[2] = -120.0f;
  SeedNoise(s);
}

}  // namespace brevanto
