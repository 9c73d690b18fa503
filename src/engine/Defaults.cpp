#include "engine/Defaults.h"

#include <chrono>

#include "engine/Measurements.h"

namespace brevanto {

namespace {

void SetPanelScales(SignalState& s) {
  for (int panel = 1; panel <= 2; ++panel) {
    s.WaveAmpScale[panel] = 100;
    s.TimeScale[panel] = 10.0f;
    s.SpecAmpScale[panel] = 100;
    s.FreqSpan[panel] = 20;
  }
}

void SeedNoise(SignalState& s) {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  s.NoiseRng.seed(static_cast<std::mt19937::result_type>(now ^ (now >> 32)));
}

}  // namespace

void ApplyEngineDefaults(SignalState& s) {
  s.GeneratorOn = true;
  SetGeneratorMode(s, GeneratorMode::Sine);
  s.LogSpectrum[1] = s.LogSpectrum[2] = true;
  s.PulseWidthL = s.PulseWidthR = 1;
  SetPanelScales(s);
  s.FreqL = 10.0f;
  s.FreqR = 20.0f;
  FillBinFrequencies(s);
  s.AverageShowGenerator = s.AverageShowRecDev = s.LevelInDb = true;
  // Slot 1 keeps 0 until its first block; slot 2 shows the floor until a
  // recording device delivers.
  s.ToneDbL[2] = s.ToneDbR[2] = -120.0f;
  SeedNoise(s);
}

}  // namespace brevanto
