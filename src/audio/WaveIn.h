#pragma once
// The recording devices of slots 1 and 2: listing, opening, two capture
// buffers of one block each kept queued, telling the tick which are full,
// and closing. It only moves samples: the tick takes each full buffer.
// Every operation is called with the engine lock held (the tick holds it;
// the UI thread takes it around list, open and close), so opening or
// closing a slot never overlaps the tick's use of it.

#include <array>
#include <memory>

#include "audio/DeviceLayer.h"
#include "engine/Prompter.h"
#include "engine/Tick.h"

namespace brevanto {

class WaveIn final : public CapturePort {
 public:
  WaveIn(DeviceLayer& layer, Prompter& prompter) : layer_(layer), prompter_(prompter) {}
  ~WaveIn() override;
  WaveIn(const WaveIn&) = delete;
  WaveIn& operator=(const WaveIn&) = delete;

  // The recording devices as listed and chosen, and the names of those open.
  RecordingDevices& Devices() { return devices_; }
  const RecordingDevices& Devices() const { return devices_; }

  // The current number of recording devices; cheap enough for the status timer.
  int RecordingDeviceCount();
  // Fills InCaps (device d at d + 1, at most 11) and InDeviceCount.
  void ListRecordingDevices();
  // Opens listed device `device` in `slot`. A refusal by the device is shown
  // to the user (its text, then "ErrorCode - N") and returned; a device
  // without 44.1 kHz stereo 16-bit is refused without a word. An open slot
  // stays as it is.
  OpenStatus OpenRecordingDevice(SignalState& s, int slot, int device);
  void QueueCaptureBuffer(DeviceState& d, int slot, int b) override;
  // A buffer is full when the device recorded exactly 17640 bytes into it; one
  // returned part-full by a reset never is.
  BlockList FullCaptureBuffers(const DeviceState& d, int slot) override;
  int64_t RecordedAtMicros(int slot, int b) const override;
  StreamTiming Timing(int slot) const override;
  bool HasTickSlack(int slot) const override;
  void CloseRecordingDevice(DeviceState& d, int slot);

  // For tests and the real-time run.
  uint32_t BufferCounter(int slot) const { return slots_[slot].BufferCounter; }
  const WaveHeader& Header(int slot, int b) const { return slots_[slot].Headers[b]; }
  int LastResult() const { return lastResult_; }
  uint32_t Overruns(int slot) const override;

 private:
  struct Slot {
    std::unique_ptr<CaptureStream> Device;
    std::array<WaveHeader, 2> Headers;
    uint32_t BufferCounter = 0;
  };

  static bool ValidSlot(int slot) { return slot == 1 || slot == 2; }

  DeviceLayer& layer_;
  Prompter& prompter_;
  RecordingDevices devices_;
  std::array<Slot, 3> slots_;  // index 1 and 2 used
  int lastResult_ = DeviceOk;
};

}  // namespace brevanto
