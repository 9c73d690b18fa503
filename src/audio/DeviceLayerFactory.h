#pragma once
// The device layer the window and the command line use.

#include <memory>

#include "audio/DeviceLayer.h"
#include "engine/Clock.h"

namespace brevanto {

// Environment: BREVANTO_AUDIO chooses the backends: "alsa", "virtual", or
// unset (or empty) for ALSA's devices followed by the virtual ones.
// Virtual: only the virtual devices, whatever BREVANTO_AUDIO says (the
// command line's --fast). BREVANTO_VIRTUAL sets up the virtual devices (see
// VirtualConfig.h). Throws std::invalid_argument, naming the variable or
// key, for a value it cannot use. None: no device at all, for a run that
// opens none.
enum class DeviceSet { Environment, Virtual, None };

std::unique_ptr<DeviceLayer> CreateDeviceLayer(Clock& clock, DeviceSet devices);

}  // namespace brevanto
