#include "audio/ChainedDeviceLayer.h"

namespace brevanto {

namespace {

std::vector<DeviceCaps> Concatenate(const std::vector<std::unique_ptr<DeviceLayer>>& layers, bool capture) {
  std::vector<DeviceCaps> all;
  for (const auto& layer : layers) {
    const std::vector<DeviceCaps> some = capture ? layer->CaptureDevices() : layer->PlaybackDevices();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

}  // namespace

std::vector<DeviceCaps> ChainedDeviceLayer::CaptureDevices() { return Concatenate(layers_, true); }

std::vector<DeviceCaps> ChainedDeviceLayer::PlaybackDevices() { return Concatenate(layers_, false); }

OpenResult<CaptureStream> ChainedDeviceLayer::OpenCapture(int device, const WaveFormat& format) {
  for (const auto& layer : layers_) {
    const int count = static_cast<int>(layer->CaptureDevices().size());
    if (device >= 0 && device < count) return layer->OpenCapture(device, format);
    device -= count;
  }
  return OpenFailure<CaptureStream>(DeviceBadId);
}

OpenResult<PlaybackStream> ChainedDeviceLayer::OpenPlayback(int device, const WaveFormat& format) {
  for (const auto& layer : layers_) {
    const int count = static_cast<int>(layer->PlaybackDevices().size());
    if (device >= 0 && device < count) return layer->OpenPlayback(device, format);
    device -= count;
  }
  return OpenFailure<PlaybackStream>(DeviceBadId);
}

std::vector<std::string> ChainedDeviceLayer::ListingProblems() {
  std::vector<std::string> all;
  for (const auto& layer : layers_) {
    const std::vector<std::string> some = layer->ListingProblems();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

}  // namespace brevanto
