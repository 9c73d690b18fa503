/*
 * Holds the shared pieces of the device layer: the user-facing text of each result code, refusals
 * built from it, device names cut to their listed length, the base layer's defaults for duplex and
 * named devices, and the copy of a device list into the fixed record array.
 */
#include "audio/DeviceLayer.h"

namespace brevanto {

std::string DeviceErrorText(int code) {
  switch (code) {
    case DeviceOk:
      return "The operation completed successfully.";
    case DeviceBadId:
      return "The device identifier is out of range: no such audio device.";
    case DeviceNotAnswering:
      return "The audio device is not answering; its sound server may be stuck.";
    case DeviceBusy:
      return "The audio device is already in use by another program.";
    case DeviceNoDriver:
      return "The audio device has no driver or has gone away.";
    case DeviceBadFormat:
      return "The audio device does not support 44100 Hz, stereo, 16 bit.";
    case DeviceBadBuffering:
      return "The audio device does not take that buffer or period size.";
    default:
      // Codes with no text of their own, DeviceFailed among them, share this one.
      return "The audio device could not be opened.";
  }
}

OpenStatus OpenRefusal(int code, const std::string& detail) {
  OpenStatus refused{code, DeviceErrorText(code)};
  // Example: detail "hw:1,0" gives the standard text followed by " (hw:1,0)".
  if (!detail.empty()) refused.Text += " (" + detail + ")";
  return refused;
}

std::string ProductName(const std::string& name) {
  if (name.size() <= MaxProductNameLength) return name;
  size_t cut = MaxProductNameLength;
  // Never split a UTF-8 sequence: back up over continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

std::optional<OpenStatus> DeviceLayer::AddNamedDevice(bool, const std::string&) { return std::nullopt; }

OpenResult<DuplexRun> DeviceLayer::OpenDuplex(int, int, const DuplexPlan&) {
  return OpenFailure<DuplexRun>(DeviceNoDriver, "no streams at a chosen format here");
}

int32_t StoreCapsRecords(const std::vector<DeviceCaps>& devices, std::array<DeviceCaps, CapsRecords>& records) {
  // Writes records 1..11 only; record 0 is left as it was. Devices past the eleventh get no record
  // but still count in the returned total.
  for (int d = 0; d + 1 < CapsRecords; ++d) {
    DeviceCaps caps;
    if (d < static_cast<int>(devices.size())) {
      caps = devices[d];
      caps.ProductName = ProductName(caps.ProductName);
    }
    // Past the end of the list a default record is stored: an empty name and no formats.
    records[d + 1] = caps;
  }
  return static_cast<int32_t>(devices.size());
}

}  // namespace brevanto
