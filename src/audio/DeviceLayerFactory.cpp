/*
 * Picks the device layer for a run from the requested device set and the environment. The result
 * is an empty chain, ALSA alone, the virtual devices alone, or ALSA followed by the virtual
 * devices.
 */
#include "audio/DeviceLayerFactory.h"

#include <cstdlib>
#include <stdexcept>

#include "audio/AlsaDevices.h"
#include "audio/ChainedDeviceLayer.h"
#include "audio/VirtualDevices.h"

namespace brevanto {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::unique_ptr<DeviceLayer> CreateDeviceLayer(Clock& clock, DeviceSet devices) {
  if (devices == DeviceSet::None)
    return std::make_unique<ChainedDeviceLayer>(std::vector<std::unique_ptr<DeviceLayer>>{});
  // Virtual forces the backend name, so BREVANTO_AUDIO is never read for it.
  const std::string backend = devices == DeviceSet::Virtual ? "virtual" : Env("BREVANTO_AUDIO");
  if (backend == "alsa") return std::make_unique<AlsaDeviceLayer>();
  // Parsed for every choice except "alsa", and before the backend name is checked, so
  // BREVANTO_VIRTUAL is read even when the name turns out unknown.
  const VirtualConfig config = ParseVirtualConfig(Env("BREVANTO_VIRTUAL"));
  if (backend == "virtual") return std::make_unique<VirtualDeviceLayer>(clock, config);
  if (!backend.empty()) {
    throw std::invalid_argument("BREVANTO_AUDIO: '" + backend + "' is not alsa or virtual");
  }
  // Unset or empty: ALSA comes first, so its devices take the low indices and the virtual ones
  // follow.
  std::vector<std::unique_ptr<DeviceLayer>> layers;
  layers.push_back(std::make_unique<AlsaDeviceLayer>());
  layers.push_back(std::make_unique<VirtualDeviceLayer>(clock, config));
  return std::make_unique<ChainedDeviceLayer>(std::move(layers));
}

}  // namespace brevanto
