#pragma once
// The system's sound devices through ALSA: the default device first, then
// "pulse" when the sound server answers, then every PCM device of every card
// (its hw device when that does 44.1 kHz stereo 16-bit natively, otherwise
// its plughw device, which converts). Each device is probed once and the
// answer kept by device name, so listing again only walks the cards.

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "audio/DeviceLayer.h"

namespace brevanto {

struct AlsaDeviceEntry {
  std::string Pcm;  // the name ALSA opens, e.g. "plughw:0,0"
  DeviceCaps Caps;
};

class AlsaDeviceLayer final : public DeviceLayer {
 public:
  AlsaDeviceLayer();
  std::vector<DeviceCaps> CaptureDevices() override;
  std::vector<DeviceCaps> PlaybackDevices() override;
  OpenResult<CaptureStream> OpenCapture(int device, const WaveFormat& format) override;
  OpenResult<PlaybackStream> OpenPlayback(int device, const WaveFormat& format) override;

  // The listed devices with their ALSA names, capture or playback.
  std::vector<AlsaDeviceEntry> Entries(bool capture);

 private:
  struct Probe {
    bool Opens = false;
    uint32_t Formats = 0;
  };
  const Probe& ProbeDevice(const std::string& pcm, bool capture);

  std::mutex mutex_;  // the probe cache
  std::map<std::pair<std::string, bool>, Probe> probes_;
};

}  // namespace brevanto
