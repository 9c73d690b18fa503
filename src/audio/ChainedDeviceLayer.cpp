/*
 * Presents several device layers as one. Listings join each layer's capture or playback list in
 * layer order. An index into that joined list is mapped back to a layer and a local index by
 * subtracting the length of each earlier layer's list. The lists are fetched again at every open,
 * so an index always resolves against the lists as they stand at that moment. Duplex opens need
 * both devices on one layer, while named devices and buffering requests are handed down to the
 * layers.
 */
#include "audio/ChainedDeviceLayer.h"

namespace brevanto {

namespace {

using Layers = std::vector<std::unique_ptr<DeviceLayer>>;
// One kind of device list of a layer: CaptureDevices or PlaybackDevices.
using DeviceList = std::vector<DeviceCaps> (DeviceLayer::*)();

// Calls the chosen list member on each layer and appends its result, so devices keep layer order;
// with no layers the result is empty.
std::vector<DeviceCaps> Concatenate(const Layers& layers, DeviceList list) {
  std::vector<DeviceCaps> all;
  for (const auto& layer : layers) {
    const std::vector<DeviceCaps> some = (*layer.*list)();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

// Opens `device` of the chained list on the layer that lists it.
template <typename Stream>
OpenResult<Stream> OpenOnItsLayer(const Layers& layers, int device, DeviceList list,
                                  OpenResult<Stream> (DeviceLayer::*open)(int, const WaveFormat&),
                                  const WaveFormat& format) {
  for (const auto& layer : layers) {
    const int count = static_cast<int>((*layer.*list)().size());
    // Example: layers listing 3 and 2 devices, device 4: the first layer fails (4 >= 3), the index
    // drops to 1, and the second layer opens its device 1. A negative index matches no layer.
    if (device >= 0 && device < count) return (*layer.*open)(device, format);
    device -= count;
  }
  // Reached by a negative index or one at or past the joined count.
  return OpenFailure<Stream>(DeviceBadId);
}

}  // namespace

std::vector<DeviceCaps> ChainedDeviceLayer::CaptureDevices() {
  return Concatenate(layers_, &DeviceLayer::CaptureDevices);
}

std::vector<DeviceCaps> ChainedDeviceLayer::PlaybackDevices() {
  return Concatenate(layers_, &DeviceLayer::PlaybackDevices);
}

OpenResult<CaptureStream> ChainedDeviceLayer::OpenCapture(int device, const WaveFormat& format) {
  return OpenOnItsLayer(layers_, device, &DeviceLayer::CaptureDevices, &DeviceLayer::OpenCapture, format);
}

OpenResult<PlaybackStream> ChainedDeviceLayer::OpenPlayback(int device, const WaveFormat& format) {
  return OpenOnItsLayer(layers_, device, &DeviceLayer::PlaybackDevices, &DeviceLayer::OpenPlayback, format);
}

std::vector<std::string> ChainedDeviceLayer::ListingProblems() {
  std::vector<std::string> all;
  for (const auto& layer : layers_) {
    const std::vector<std::string> some = layer->ListingProblems();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

OpenResult<DuplexRun> ChainedDeviceLayer::OpenDuplex(int playback, int capture, const DuplexPlan& plan) {
  // Each index within its layer's lists, and which layer that is.
  const auto find = [this](int device, DeviceList list) -> std::pair<DeviceLayer*, int> {
    for (const auto& layer : layers_) {
      const int count = static_cast<int>((*layer.*list)().size());
      if (device >= 0 && device < count) return {layer.get(), device};
      device -= count;
    }
    return {nullptr, -1};
  };
  const auto [inputLayer, input] = find(capture, &DeviceLayer::CaptureDevices);
  if (!inputLayer) return OpenFailure<DuplexRun>(DeviceBadId);
  // A negative playback index means recording alone, so only the capture layer is asked, with -1
  // passed through.
  if (playback < 0) return inputLayer->OpenDuplex(-1, input, plan);
  const auto [outputLayer, output] = find(playback, &DeviceLayer::PlaybackDevices);
  if (!outputLayer) return OpenFailure<DuplexRun>(DeviceBadId);
  // Devices from two different layers are refused with DeviceBadFormat and this text rather than
  // the standard one.
  if (outputLayer != inputLayer) {
    OpenResult<DuplexRun> r;
    r.Code = DeviceBadFormat;
    r.Text = "a measurement at a chosen format plays and records on devices of one kind: both ALSA's or both virtual";
    return r;
  }
  return inputLayer->OpenDuplex(output, input, plan);
}

std::optional<OpenStatus> ChainedDeviceLayer::AddNamedDevice(bool capture, const std::string& name) {
  std::optional<OpenStatus> unknown;
  for (const auto& layer : layers_) {
    const std::optional<OpenStatus> status = layer->AddNamedDevice(capture, name);
    // DeviceBadId means this layer does not know the name, so the next layer is asked; success or
    // any other refusal ends the search.
    if (status && status->Code != DeviceBadId) return status;
    // Keeps the first layer's answer (nothing or DeviceBadId) to return when no layer knows the
    // name.
    if (!unknown) unknown = status;
  }
  return unknown;
}

}  // namespace brevanto
