#pragma once
// The devices as the device modules list them and the user chooses them:
// each device's capabilities, how many there are, the one chosen for each
// slot and the names of those open. WaveIn keeps the recording devices',
// WaveOut the playback devices'. They are written where devices are listed,
// chosen and opened (the UI thread, or the command line's), and the tick
// never reads them, so they need no lock.

#include <array>
#include <cstdint>
#include <string>

#include "audio/StreamFormat.h"
#include "engine/SignalFormat.h"

namespace brevanto {

constexpr int CapsRecords = 12;  // index 0 unused, so at most 11 devices

// Flag of a device that supports 44.1 kHz, stereo, 16 bit; every higher flag
// stands for a higher rate and passes the same test.
constexpr uint32_t Format44Stereo16 = 0x800;

// A device as listed: product name (at most 31 characters) and format mask,
// the name ALSA opens it by ("pulse", "plughw:0,0"; empty for a virtual
// device), and whether it answered when listed (a device behind a stuck
// sound server does not; it keeps its place in the list, with no formats).
// Takes: the rates, formats and channel counts a measurement stream may
// open it at, asked of the device itself without conversion; ExactPcm is
// the name those streams open (a card's hw device where the list has its
// converting plughw twin).
struct DeviceCaps {
  std::string ProductName;
  uint32_t Formats = 0;
  std::string Pcm{};
  bool Answering = true;
  FormatRange Takes{};
  std::string ExactPcm{};
};

// The recording devices, WaveIn's.
struct RecordingDevices {
  std::array<DeviceCaps, CapsRecords> InCaps{};      // device d at d + 1
  int32_t InDeviceCount = 0;                         // as last seen
  int32_t RecDeviceIndex1 = 0, RecDeviceIndex2 = 0;  // chosen for slots 1 and 2
  PerSlot<std::string> RecDeviceName{};              // of the device opened in each slot
};

// The playback devices, WaveOut's.
struct PlaybackDevices {
  std::array<DeviceCaps, CapsRecords> OutCaps{};  // device d at d + 1
  int32_t OutDeviceCount = 0;                     // as last seen
  int32_t PlaybackDeviceIndex = 0;                // chosen
  std::string PlaybackDeviceName;                 // of the device opened
};

}  // namespace brevanto
