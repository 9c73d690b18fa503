/*
 * Puts the generator into the state the options ask for, or into silence.
 */
#include "cli/Commands.h"

namespace brevanto {

void SetGenerator(GeneratorState& s, const CliOptions& options) {
  SetGeneratorMode(s, options.Mode.value_or(GeneratorMode::Sine));
  // Sine runs start from phase 0 on both channels.
  if (s.SineMode()) s.PhaseL = s.PhaseR = 0;
  if (options.Freq) {
    s.FreqL = options.Freq->Left;
    s.FreqR = options.Freq->Right;
  }
}

void SilenceGenerator(GeneratorState& s) {
  SetGeneratorMode(s, GeneratorMode::Sine);
  s.FreqL = s.FreqR = 0;
  s.PhaseL = s.PhaseR = 0;
}

}  // namespace brevanto
