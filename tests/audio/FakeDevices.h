#pragma once
// A device layer whose devices do only what the test tells them: the test
// fills capture buffers and finishes playback buffers by hand, and reads back
// what was queued, in which order, and what the volume was set to.

#include <string>
#include <vector>

#include "ScriptedPrompter.h"
#include "audio/DeviceLayer.h"

namespace brevanto::test {

struct FakeCapture final : CaptureStream {
  std::vector<WaveHeader*> Queue;
  std::vector<uint32_t> QueuedUsers;
  int Starts = 0, Resets = 0;
  bool* Alive = nullptr;

  ~FakeCapture() override {
    if (Alive) *Alive = false;
  }
  void AddBuffer(WaveHeader& h) override {
    Queue.push_back(&h);
    QueuedUsers.push_back(h.User);
  }
  void Start() override { ++Starts; }
  void Poll() override {}
  void Reset() override {
    ++Resets;
    for (WaveHeader* h : Queue) h->Flags |= WaveHeader::Done;
    Queue.clear();
  }
  uint32_t Overruns() const override { return 0; }

  // The device fills the oldest queued buffer with `value` (left) and
  // -value (right); `frames` short of a full buffer leaves it part-full.
  void FillNext(int16_t value, uint32_t framesShort = 0) {
    WaveHeader* h = Queue.front();
    Queue.erase(Queue.begin());
    const uint32_t frames = h->BufferLength / 4 - framesShort;
    for (uint32_t i = 0; i < frames; ++i) {
      h->Data[2 * i] = value;
      h->Data[2 * i + 1] = static_cast<int16_t>(-value);
    }
    h->BytesRecorded = frames * 4;
    h->Flags |= WaveHeader::Done;
  }
};

struct FakePlayback final : PlaybackStream {
  std::vector<WaveHeader*> Queue;
  std::vector<uint32_t> WrittenUsers;
  int Resets = 0;
  uint32_t Volume = 0xFFFFFFFF;

  void Write(WaveHeader& h) override {
    Queue.push_back(&h);
    WrittenUsers.push_back(h.User);
  }
  void Poll() override {}
  void Reset() override {
    ++Resets;
    for (WaveHeader* h : Queue) h->Flags |= WaveHeader::Done;
    Queue.clear();
  }
  uint32_t GetVolume() const override { return Volume; }
  void SetVolume(uint32_t v) override { Volume = v; }
  uint32_t Underruns() const override { return 0; }

  void FinishNext() {
    Queue.front()->Flags |= WaveHeader::Done;
    Queue.erase(Queue.begin());
  }
};

class FakeLayer final : public DeviceLayer {
 public:
  std::vector<DeviceCaps> Inputs, Outputs;
  int RefuseWith = DeviceOk;  // next opens fail with this code
  std::vector<int> OpenedInputs;
  FakeCapture* LastCapture = nullptr;
  FakePlayback* LastPlayback = nullptr;

  std::vector<DeviceCaps> CaptureDevices() override { return Inputs; }
  std::vector<DeviceCaps> PlaybackDevices() override { return Outputs; }
  OpenResult<CaptureStream> OpenCapture(int device, const WaveFormat& format) override {
    if (RefuseWith != DeviceOk) return OpenFailure<CaptureStream>(RefuseWith);
    if (device < 0 || device >= static_cast<int>(Inputs.size())) return OpenFailure<CaptureStream>(DeviceBadId);
    if (format != StandardWaveFormat()) return OpenFailure<CaptureStream>(DeviceBadFormat);
    OpenedInputs.push_back(device);
    auto stream = std::make_unique<FakeCapture>();
    LastCapture = stream.get();
    OpenResult<CaptureStream> r;
    r.Device = std::move(stream);
    return r;
  }
  OpenResult<PlaybackStream> OpenPlayback(int device, const WaveFormat& format) override {
    if (RefuseWith != DeviceOk) return OpenFailure<PlaybackStream>(RefuseWith);
    if (device < 0 || device >= static_cast<int>(Outputs.size())) return OpenFailure<PlaybackStream>(DeviceBadId);
    if (format != StandardWaveFormat()) return OpenFailure<PlaybackStream>(DeviceBadFormat);
    auto stream = std::make_unique<FakePlayback>();
    LastPlayback = stream.get();
    OpenResult<PlaybackStream> r;
    r.Device = std::move(stream);
    return r;
  }
};

}  // namespace brevanto::test
