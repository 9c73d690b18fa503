#pragma once
// The engine's start-up defaults, set once by the window or the command
// line before devices are listed (under the engine lock if a ticker runs).
// The display's start-up defaults are DisplaySettings' own.

#include "engine/SignalState.h"

namespace brevanto {

// Generator on in sine mode at 10 Hz left and 20 Hz right, the pulse
// widths, the recording device's levels at the floor, and white noise
// seeded from the clock.
void ApplyEngineDefaults(SignalState& s);

}  // namespace brevanto
