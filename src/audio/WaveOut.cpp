/*
 * Drives the one playback device for the tick. Open plays the standard format, applies an optional
 * volume and queues the first blocks. It sets PlaybackOpen last, and Close clears it first, so the
 * tick only refills a live stream. The two headers alternately point at generator blocks, are
 * written with a running counter, and are reported back once the device flags them Done.
 */
#include "audio/WaveOut.h"

#include <algorithm>

#include "engine/Blocks.h"

namespace brevanto {

WaveOut::~WaveOut() {
  if (device_) device_->Reset();
}

int WaveOut::PlaybackDeviceCount() { return static_cast<int>(layer_.PlaybackDevices().size()); }

void WaveOut::ListPlaybackDevices() {
  devices_.OutDeviceCount = StoreCapsRecords(layer_.PlaybackDevices(), devices_.OutCaps);
}

namespace {

// Both channels of a stream to `volume`, limited to 0..65535.
void SetStreamVolume(PlaybackStream& stream, int volume) {
  // Multiplying by 65537 copies the 16-bit value into both halves, so both channels get the same
  // level: 0x1234 becomes 0x12341234.
  stream.SetVolume(static_cast<uint32_t>(std::clamp(volume, 0, 65535)) * 65537u);
}

}  // namespace

OpenStatus WaveOut::OpenPlaybackDevice(SignalState& s, int device, std::optional<int> volume) {
  // An open device stays as it is, and the call reports success.
  if (s.PlaybackOpen) return {};
  // An unlisted device id fails with DeviceBadId, and its text is shown like a refusal by the
  // device.
  OpenResult<PlaybackStream> opened = HasCapsRecord(device) ? layer_.OpenPlayback(device, StandardWaveFormat())
                                                            : OpenFailure<PlaybackStream>(DeviceBadId);
  lastResult_ = opened.Code;
  if (opened.Code != DeviceOk || !opened.Device) {
    prompter_.Message(opened.Text);
    return {opened.Code, opened.Text};
  }
  devices_.PlaybackDeviceName = devices_.OutCaps[device + 1].ProductName;
  device_ = std::move(opened.Device);
  // The volume is set before the first blocks are queued, so they already play at it.
  if (volume) SetStreamVolume(*device_, *volume);
  blockCounter_ = 0;
  QueueFirstPlaybackBlocks(s, *this);
  s.PlaybackOpen = true;  // last: from now on the tick refills
  return {};
}

void WaveOut::WritePlaybackBlock(GeneratorState& g, int b) {
  if (!device_ || (b != 0 && b != 1)) return;
  WaveHeader& h = headers_[b];
  h.Data = GeneratorBlock(g, b);
  h.BufferLength = uint32_t{BlockBytes};
  h.BytesRecorded.store(0, std::memory_order_relaxed);
  // The counter is read before the increment, so the first block written is numbered 0.
  h.User = blockCounter_;
  h.Flags.store(0, std::memory_order_relaxed);
  h.StartMicros.store(-1, std::memory_order_relaxed);
  device_->Write(h);
  ++blockCounter_;
}

BlockList WaveOut::FinishedPlaybackBlocks(const DeviceState& d) {
  BlockList finished;
  if (!d.PlaybackOpen || !device_) return finished;
  device_->Poll();
  for (int b = 0; b < 2; ++b) {
    if (headers_[b].IsDone()) finished.Add(b);
  }
  return finished;
}

int64_t WaveOut::PlayedAtMicros(int b) const { return b == 0 || b == 1 ? headers_[b].Started() : -1; }

void WaveOut::ClosePlaybackDevice(DeviceState& d) {
  if (!d.PlaybackOpen) return;
  d.PlaybackOpen = false;  // first: later ticks no longer refill
  // Resetting before destroying the stream returns any queued headers as Done.
  device_->Reset();
  device_.reset();
}

int WaveOut::GetPlaybackVolume(const DeviceState& d) const {
  if (!d.PlaybackOpen || !device_) return 0;
  // Both halves hold the same value when SetStreamVolume set it, so one half gives the 0..65535
  // volume back.
  return static_cast<int>(device_->GetVolume() >> 16);
}

void WaveOut::SetPlaybackVolume(const DeviceState& d, int volume) {
  if (!d.PlaybackOpen || !device_) return;
  SetStreamVolume(*device_, volume);
}

}  // namespace brevanto
