#pragma once
// A virtual recording device's signal path: the frame it records at frame t
// of device time, from what the virtual output played. One instance per
// open stream, so its filters and noise keep their own state. Each kind
// lives in a file of its own (VirtualCable, VirtualRoomMic) and is listed
// once in VirtualDevices.cpp.

#include <cstdint>
#include <random>

#include "audio/DelayLine.h"
#include "audio/VirtualConfig.h"

namespace brevanto {

class VirtualInput {
 public:
  virtual ~VirtualInput() = default;
  // Called once for every frame, in order, with the hub's lock held.
  virtual StereoFrame Record(const DelayLine& played, int64_t t) = 0;
};

// A delay in whole frames.
int64_t FramesOf(double seconds);

// The white-noise floor every virtual input adds: normal, noise_db RMS
// below full scale, from the stream's own seed so that each run repeats.
class NoiseFloor {
 public:
  NoiseFloor(const VirtualConfig& config, unsigned seed);
  float Next() { return noisy_ ? noise_(rng_) : 0.0f; }

 private:
  std::mt19937 rng_;
  std::normal_distribution<float> noise_;
  bool noisy_;
};

}  // namespace brevanto
