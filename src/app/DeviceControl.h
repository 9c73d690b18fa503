#pragma once
// The device operations the main window, its timers and the command line
// use, over whichever device layer the workbench was built with. Every call
// is made with the engine lock held, so none overlaps a tick.

#include "engine/SignalState.h"

namespace brevanto {

class DeviceControl {
 public:
  virtual ~DeviceControl() = default;

  // How many devices the system reports right now (not clipped to the list).
  virtual int RecordingDeviceCount() = 0;
  virtual int PlaybackDeviceCount() = 0;

  // Reads the devices into InCaps / OutCaps (device d at index d + 1).
  virtual void ListRecordingDevices(SignalState& s) = 0;
  virtual void ListPlaybackDevices(SignalState& s) = 0;

  // Open and close as the device modules define them: an open does nothing
  // on an open slot, a close nothing on a closed one; a refused open tells
  // the user itself.
  virtual void OpenRecordingDevice(SignalState& s, int slot, int index) = 0;
  virtual void CloseRecordingDevice(SignalState& s, int slot) = 0;
  virtual void OpenPlaybackDevice(SignalState& s, int index) = 0;
  virtual void ClosePlaybackDevice(SignalState& s) = 0;

  // 0..65535; 0 while no playback device is open.
  virtual int GetPlaybackVolume(SignalState& s) = 0;
  virtual void SetPlaybackVolume(SignalState& s, int volume) = 0;
};

}  // namespace brevanto
