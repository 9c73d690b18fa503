#pragma once
// The shared time line of the virtual devices. Frame t of device time is the
// clock's microsecond t * 1e6 / 44100. Every processed frame takes one frame
// from the open output (silence when none is open or nothing is queued),
// stores it in a delay line and hands each open input its sample of that
// frame, which the input's signal path makes from the delay line.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/DelayLine.h"
#include "audio/DeviceLayer.h"
#include "audio/VirtualInput.h"
#include "engine/Clock.h"

namespace brevanto {

class VirtualHub;

class VirtualPlayback final : public PlaybackStream {
 public:
  explicit VirtualPlayback(std::shared_ptr<VirtualHub> hub) : hub_(std::move(hub)) {}
  ~VirtualPlayback() override;
  void Write(WaveHeader& header) override;
  void Poll() override;
  void Reset() override;
  uint32_t GetVolume() const override;
  void SetVolume(uint32_t volume) override;
  uint32_t Underruns() const override;

  // Called by the hub with its lock held; t is the frame's device time.
  StereoFrame NextFrame(int64_t t);
  void ReturnAll();

 private:
  std::shared_ptr<VirtualHub> hub_;
  std::deque<WaveHeader*> queue_;
  uint32_t position_ = 0;  // bytes played of the front header
  bool started_ = false;
  bool starving_ = false;
  uint32_t underruns_ = 0;
  uint32_t volume_ = 0xFFFFFFFF;
};

class VirtualCapture final : public CaptureStream {
 public:
  VirtualCapture(std::shared_ptr<VirtualHub> hub, std::unique_ptr<VirtualInput> input);
  ~VirtualCapture() override;
  void AddBuffer(WaveHeader& header) override;
  void Start() override;
  void Poll() override;
  void Reset() override;
  uint32_t Overruns() const override;

  // Called by the hub with its lock held.
  void ProcessFrame(int64_t t);

 private:
  void Push(const StereoFrame& frame, int64_t t);

  std::shared_ptr<VirtualHub> hub_;
  std::unique_ptr<VirtualInput> input_;
  std::deque<WaveHeader*> queue_;
  bool started_ = false;
  bool overflowing_ = false;
  uint32_t overruns_ = 0;
};

class VirtualHub {
 public:
  // `longestDelay`: the most frames any input looks back.
  VirtualHub(Clock& clock, int64_t longestDelay);

  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
  // Locks and processes every frame due: the caller acts at the clock's present.
  std::unique_lock<std::mutex> LockAtNow() {
    auto lock = Lock();
    CatchUp();
    return lock;
  }

  // All below with the hub lock held.
  bool Attach(VirtualPlayback* output);  // false when the output is taken
  void Detach(VirtualPlayback* output);
  void Attach(VirtualCapture* input);
  void Detach(VirtualCapture* input);

  const DelayLine& Played() const { return played_; }
  // From now on every frame an open output plays, silence included, is
  // also kept, interleaved and rounded to samples.
  void KeepPlayed() { keepPlayed_ = true; }
  const std::vector<int16_t>& KeptPlayed() const { return keptPlayed_; }
  // The clock's microsecond of frame t, to the nearest.
  static int64_t MicrosOf(int64_t t) { return (t * 1000000 + SampleRateHz / 2) / SampleRateHz; }

 private:
  int64_t FrameNow() const;
  void CatchUp();

  Clock& clock_;
  std::mutex mutex_;
  int64_t next_ = 0;  // first frame not processed yet
  DelayLine played_;
  VirtualPlayback* output_ = nullptr;
  std::vector<VirtualCapture*> inputs_;
  bool keepPlayed_ = false;
  std::vector<int16_t> keptPlayed_;
};

}  // namespace brevanto
