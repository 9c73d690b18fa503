#pragma once
// The shared time line of the virtual devices. Frame t of device time is the
// clock's microsecond t * 1e6 / 44100. Every processed frame takes one frame
// from the open output (silence when none is open or nothing is queued),
// stores it in a delay line and hands each open input its sample of that
// frame, computed from the delay line.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "audio/Biquad.h"
#include "audio/DeviceLayer.h"
#include "audio/VirtualConfig.h"
#include "engine/Clock.h"

namespace brevanto {

struct StereoFrame {
  float L = 0, R = 0;
};

enum class VirtualInputKind { Loopback, RoomMic };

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

  // Called by the hub with its lock held.
  StereoFrame NextFrame();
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
  VirtualCapture(std::shared_ptr<VirtualHub> hub, VirtualInputKind kind, unsigned seed);
  ~VirtualCapture() override;
  void AddBuffer(WaveHeader& header) override;
  void Start() override;
  void Poll() override;
  void Reset() override;
  uint32_t Overruns() const override;

  // Called by the hub with its lock held.
  void ProcessFrame(int64_t t);

 private:
  void Push(float left, float right);
  float Noise();

  std::shared_ptr<VirtualHub> hub_;
  VirtualInputKind kind_;
  Biquad hpL_, hpR_, lpL_, lpR_;
  std::mt19937 rng_;
  std::normal_distribution<float> noise_;
  bool noisy_;
  std::deque<WaveHeader*> queue_;
  bool started_ = false;
  bool overflowing_ = false;
  uint32_t overruns_ = 0;
};

class VirtualHub {
 public:
  VirtualHub(Clock& clock, const VirtualConfig& config);

  const VirtualConfig& Config() const { return config_; }
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  // All below with the hub lock held.
  void CatchUp();
  bool Attach(VirtualPlayback* output);  // false when the output is taken
  void Detach(VirtualPlayback* output);
  void Attach(VirtualCapture* input);
  void Detach(VirtualCapture* input);

  const StereoFrame& Played(int64_t t) const { return ring_[static_cast<size_t>(t) & mask_]; }

  // Fixed per configuration, so computed once.
  int64_t LatencyFrames = 0;
  int64_t MicDelayL = 0, MicDelayR = 0;
  float CableGain = 1, MicGainL = 1, MicGainR = 1;

 private:
  int64_t FrameNow() const;

  Clock& clock_;
  VirtualConfig config_;
  std::mutex mutex_;
  int64_t next_ = 0;  // first frame not processed yet
  std::vector<StereoFrame> ring_;
  size_t mask_ = 0;
  VirtualPlayback* output_ = nullptr;
  std::vector<VirtualCapture*> inputs_;
};

}  // namespace brevanto
