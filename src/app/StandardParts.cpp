#include "app/Workbench.h"

namespace brevanto {

namespace {

// Stands in until the device layer is joined in: a system with no audio devices.
class NoDevices final : public DeviceControl {
 public:
  int RecordingDeviceCount() override { return 0; }
  int PlaybackDeviceCount() override { return 0; }
  void ListRecordingDevices(SignalState&) override {}
  void ListPlaybackDevices(SignalState&) override {}
  void OpenRecordingDevice(SignalState&, int, int) override {}
  void CloseRecordingDevice(SignalState&, int) override {}
  void OpenPlaybackDevice(SignalState&, int) override {}
  void ClosePlaybackDevice(SignalState&) override {}
  int GetPlaybackVolume(SignalState&) override { return 0; }
  void SetPlaybackVolume(SignalState&, int) override {}
};

}  // namespace

WorkbenchParts MakeStandardParts(Engine&, Prompter&) {
  WorkbenchParts parts;
  parts.Devices = std::make_unique<NoDevices>();
  return parts;
}

}  // namespace brevanto
