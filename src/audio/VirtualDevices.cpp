#include "audio/VirtualDevices.h"

#include "audio/VirtualHub.h"

namespace brevanto {

namespace {

constexpr VirtualInputKind InputKinds[] = {VirtualInputKind::Loopback, VirtualInputKind::RoomMic};

}  // namespace

VirtualDeviceLayer::VirtualDeviceLayer(Clock& clock, const VirtualConfig& config)
    : hub_(std::make_shared<VirtualHub>(clock, config)) {}

VirtualDeviceLayer::~VirtualDeviceLayer() = default;

std::vector<DeviceCaps> VirtualDeviceLayer::CaptureDevices() {
  return {{LoopbackName, Format44Stereo16}, {RoomMicName, Format44Stereo16}};
}

std::vector<DeviceCaps> VirtualDeviceLayer::PlaybackDevices() {
  return {{OutputName, Format44Stereo16}};
}

OpenResult<CaptureStream> VirtualDeviceLayer::OpenCapture(int device, const WaveFormat& format) {
  if (device < 0 || device >= 2) return OpenFailure<CaptureStream>(DeviceBadId);
  if (format != StandardWaveFormat()) return OpenFailure<CaptureStream>(DeviceBadFormat);
  auto stream = std::make_unique<VirtualCapture>(hub_, InputKinds[device], nextSeed_++);
  auto lock = hub_->Lock();
  hub_->CatchUp();
  hub_->Attach(stream.get());
  OpenResult<CaptureStream> r;
  r.Device = std::move(stream);
  return r;
}

OpenResult<PlaybackStream> VirtualDeviceLayer::OpenPlayback(int device, const WaveFormat& format) {
  if (device != 0) return OpenFailure<PlaybackStream>(DeviceBadId);
  if (format != StandardWaveFormat()) return OpenFailure<PlaybackStream>(DeviceBadFormat);
  auto stream = std::make_unique<VirtualPlayback>(hub_);
  auto lock = hub_->Lock();
  hub_->CatchUp();
  if (!hub_->Attach(stream.get())) {
    lock.unlock();
    stream.reset();  // never attached; its destructor detaches nothing
    return OpenFailure<PlaybackStream>(DeviceBusy);
  }
  OpenResult<PlaybackStream> r;
  r.Device = std::move(stream);
  return r;
}

}  // namespace brevanto
