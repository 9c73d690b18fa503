#pragma once
// The signal state: what the 20 ms tick shares with the rest of the program,
// and nothing else. Its parts (engine/SignalParts.h) are records of their
// own, so a function that needs one part takes that part; only the tick and
// the code that sets a device or the recorder up for it take the whole.
// One record, owned by the Engine, so a test can make a fresh one.
//
// Thread ownership: the tick (Engine::Tick) runs with the engine lock held,
// and every other thread touches this record only while it holds the lock
// too. What the tick does not read has other owners, on the UI thread: the
// display switches and scales (graph/DisplaySettings.h, MainPlots), the
// device lists and names (audio/DeviceLists.h, WaveIn and WaveOut), the
// recorder's folder, file and times (files/Recorder.h), the sweep's points
// and the localization's figures (their measurements), and the settings
// kept between runs (files/Settings.h, Workbench).

#include <cstdint>

#include "engine/SignalParts.h"
#include "engine/StimulusTap.h"

namespace brevanto {

struct SignalState : GeneratorState, SlotAnalysis, DeviceState, RecorderFlags {
  // The tick's place in its five-tick cycle: a generator block for display
  // is made at 0. The recorder sets it to 0 when it starts.
  uint16_t TickPhase = 0;
  LoopTrack Loop;
  StimulusTap Tap;  // the sound card report's stimulus and capture
};

}  // namespace brevanto
