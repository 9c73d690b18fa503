#pragma once
// What a sweep's points are worth: a point whose level sits at the -120 dB
// floor while the rest of the sweep hears signal measured nothing, a sweep
// that hears no signal at all measured nothing anywhere, and a point stored
// without a captured block known to follow its tone may hold the level of
// the tone before. The window shows the result beside the plot; the command
// line names it and fails.

#include <array>
#include <string>
#include <vector>

#include "measure/sweep/SweepResults.h"

namespace brevanto {

// Below this level (-90 dB) everywhere, a loop carries none of the
// generator's full-scale sine back.
constexpr float NoSignalAmplitude = 1.0362f;

struct SweepCheck {
  int Points = 0;
  bool NoSignal = false;
  std::vector<float> FloorHz;    // a channel at the floor
  std::vector<float> UnheardHz;  // not measured on a block that held its tone alone

  bool Ok() const { return !NoSignal && FloorHz.empty() && UnheardHz.empty(); }
  // One sentence for each kind of fault, naming how many points and which.
  std::vector<std::string> Problems() const;
  // The same, short enough for a line beside the plot; empty when Ok.
  std::string Summary() const;
};

// `heard[i]`: point i came from a block heard after its tone.
SweepCheck CheckSweep(const SweepResults& sweep, const std::array<bool, SweepCapacity>& heard);

}  // namespace brevanto
