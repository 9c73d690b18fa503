#pragma once
// The playback device: listing, opening with the first two generator blocks
// queued, telling the tick which blocks are played and queueing the new ones
// it generates, the two-channel volume, and closing. It only moves samples.
// Called with the engine lock held (the tick holds it; the UI thread takes
// it around list, open and close), so the open and close sequences never
// overlap the tick's refill or its own generation of blocks.

#include <array>
#include <memory>
#include <optional>

#include "audio/DeviceLayer.h"
#include "engine/Prompter.h"
#include "engine/Tick.h"

namespace brevanto {

class WaveOut final : public PlaybackPort {
 public:
  WaveOut(DeviceLayer& layer, Prompter& prompter) : layer_(layer), prompter_(prompter) {}
  ~WaveOut() override;
  WaveOut(const WaveOut&) = delete;
  WaveOut& operator=(const WaveOut&) = delete;

  // The playback devices as listed and chosen, and the name of the one open.
  PlaybackDevices& Devices() { return devices_; }
  const PlaybackDevices& Devices() const { return devices_; }

  // The current number of playback devices; cheap enough for the status timer.
  int PlaybackDeviceCount();
  // Fills OutCaps (device d at d + 1, at most 11) and OutDeviceCount.
  void ListPlaybackDevices();
  // Opens listed device `device` and queues the first two blocks; with `volume`, both
  // channels play at it from the first frame. A refusal is shown to the
  // user and returned; an open device stays as it is.
  OpenStatus OpenPlaybackDevice(SignalState& s, int device, std::optional<int> volume = std::nullopt);
  void WritePlaybackBlock(GeneratorState& g, int b) override;
  BlockList FinishedPlaybackBlocks(const DeviceState& d) override;
  int64_t PlayedAtMicros(int b) const override;
  StreamTiming Timing() const override { return device_ ? device_->Timing() : StreamTiming{}; }
  bool HasTickSlack() const override { return device_ && device_->HasTickSlack(); }
  void ClosePlaybackDevice(DeviceState& d);
  // The right channel's volume, 0..65535; 0 while closed.
  int GetPlaybackVolume(const DeviceState& d) const;
  // Both channels to `volume` (limited to 0..65535); nothing while closed.
  void SetPlaybackVolume(const DeviceState& d, int volume);

  // For tests and the real-time run.
  uint32_t BlockCounter() const { return blockCounter_; }
  const WaveHeader& Header(int b) const { return headers_[b]; }
  int LastResult() const { return lastResult_; }
  uint32_t Underruns() const override { return device_ ? device_->Underruns() : 0; }
  PlaybackStream* Device() const { return device_.get(); }

 private:
  DeviceLayer& layer_;
  Prompter& prompter_;
  PlaybackDevices devices_;
  std::unique_ptr<PlaybackStream> device_;
  std::array<WaveHeader, 2> headers_;
  uint32_t blockCounter_ = 0;
  int lastResult_ = DeviceOk;
};

}  // namespace brevanto
