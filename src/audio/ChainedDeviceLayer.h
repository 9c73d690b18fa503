#pragma once
// Several backends shown as one list: the devices of the first backend, then
// those of the next, and so on. An index is resolved against the current lists.
// With no backend at all it lists nothing.

#include <memory>
#include <vector>

#include "audio/DeviceLayer.h"

namespace brevanto {

class ChainedDeviceLayer final : public DeviceLayer {
 public:
  explicit ChainedDeviceLayer(std::vector<std::unique_ptr<DeviceLayer>> layers) : layers_(std::move(layers)) {}

  std::vector<DeviceCaps> CaptureDevices() override;
  std::vector<DeviceCaps> PlaybackDevices() override;
  OpenResult<CaptureStream> OpenCapture(int device, const WaveFormat& format) override;
  OpenResult<PlaybackStream> OpenPlayback(int device, const WaveFormat& format) override;
  std::vector<std::string> ListingProblems() override;
  // Asks each layer in turn; the first that knows the name lists it.
  std::optional<OpenStatus> AddNamedDevice(bool capture, const std::string& name) override;
  // Both devices on one layer; a pair across two is refused.
  OpenResult<DuplexRun> OpenDuplex(int playback, int capture, const DuplexPlan& plan) override;
  void RequestBuffering(const BufferRequest& request) override {
    for (const auto& layer : layers_) layer->RequestBuffering(request);
  }
  bool TimingSetsBuffering() override {
    for (const auto& layer : layers_) {
      if (layer->TimingSetsBuffering()) return true;
    }
    return false;
  }

 private:
  std::vector<std::unique_ptr<DeviceLayer>> layers_;
};

}  // namespace brevanto
