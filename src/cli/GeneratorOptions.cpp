#include "cli/Commands.h"

namespace brevanto {

void SetGenerator(SignalState& s, const CliOptions& options) {
  s.SineMode = options.Mode == GeneratorMode::Sine;
  s.NoiseMode = options.Mode == GeneratorMode::Noise;
  s.PulseMode = options.Mode == GeneratorMode::Pulses;
  if (s.SineMode) s.PhaseL = s.PhaseR = 0;
  if (options.Freq) {
    s.FreqL = options.Freq->Left;
    s.FreqR = options.Freq->Right;
  }
}

}  // namespace brevanto
