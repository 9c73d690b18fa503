#pragma once
// What a measurement reaches on the workbench: the engine it runs on, the
// device lists with the names of the devices it measures, which its results
// and reports show, and the display settings its plots are drawn with.

#include "audio/DeviceLists.h"
#include "engine/Engine.h"
#include "graph/DisplaySettings.h"

namespace brevanto {

struct MeasureBench {
  brevanto::Engine& Engine;
  const PlaybackDevices& Playback;
  const RecordingDevices& Recording;
  DisplaySettings& Display;
};

}  // namespace brevanto
