#pragma once
// The built-in virtual devices: one playback device, "Virtual Output", and
// the recording devices fed from it, "Virtual Loopback" (a cable with latency,
// gain, a high-pass and a low-pass section and a noise floor, VirtualCable.h)
// and "Virtual Room Mic" (two loudspeakers and one microphone on the line
// between them, VirtualRoomMic.h).
//
// Device time is the engine's Clock, so on a simulated clock a virtual run is
// exact and as fast as the machine allows. Nothing runs in the background:
// whenever a stream is polled, opened or closed, the hub first processes every
// frame from where it stopped up to the clock's present.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/DeviceLayer.h"
#include "audio/VirtualConfig.h"
#include "engine/Clock.h"

namespace brevanto {

class VirtualHub;

class VirtualDeviceLayer final : public DeviceLayer {
 public:
  static constexpr const char* OutputName = "Virtual Output";
  static constexpr const char* LoopbackName = "Virtual Loopback";
  static constexpr const char* RoomMicName = "Virtual Room Mic";

  VirtualDeviceLayer(Clock& clock, const VirtualConfig& config);
  ~VirtualDeviceLayer() override;

  std::vector<DeviceCaps> CaptureDevices() override;
  std::vector<DeviceCaps> PlaybackDevices() override;
  OpenResult<CaptureStream> OpenCapture(int device, const WaveFormat& format) override;
  OpenResult<PlaybackStream> OpenPlayback(int device, const WaveFormat& format) override;
  // On the workbench's clock, beside the tick's streams (VirtualDuplex.h).
  OpenResult<DuplexRun> OpenDuplex(int playback, int capture, const DuplexPlan& plan) override;

  // From now on, every frame "Virtual Output" plays while it is open,
  // silence included, is kept: what reached the loudspeakers, as a check
  // from outside sees it. PlayedFrames gives them interleaved.
  void KeepPlayedFrames();
  std::vector<int16_t> PlayedFrames();

 private:
  Clock& clock_;
  VirtualConfig config_;
  std::shared_ptr<VirtualHub> hub_;         // shared with every open stream
  std::atomic<unsigned> nextSeed_{0x5eed};  // distinct, repeatable noise per stream
};

}  // namespace brevanto
