#pragma once
// What a measurement reaches on the workbench: the engine it runs on, and
// the device lists with the names of the devices it measures, which its
// results and reports show.

#include "audio/DeviceLists.h"
#include "engine/Engine.h"

namespace brevanto {

struct MeasureBench {
  brevanto::Engine& Engine;
  const PlaybackDevices& Playback;
  const RecordingDevices& Recording;
};

}  // namespace brevanto
