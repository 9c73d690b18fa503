#pragma once
// The engine's start-up defaults, set once by the window or the command
// line before devices are listed (under the engine lock if a ticker runs).

#include "engine/SignalState.h"

namespace brevanto {

// Generator on in sine mode at 10 Hz left and 20 Hz right, the audio format,
// the bin table, the panel scales and display switches, the recording
// device's levels at the floor, and white noise seeded from the clock.
// ColorScheme is left as the settings set it.
void ApplyEngineDefaults(SignalState& s);

}  // namespace brevanto
