#pragma once
// "Virtual Loopback": a cable from the output's left and right channel to
// the input's, with latency, gain, a high-pass and a low-pass section per
// channel and the noise floor.

#include "audio/Biquad.h"
#include "audio/VirtualInput.h"

namespace brevanto {

class VirtualCable final : public VirtualInput {
 public:
  VirtualCable(const VirtualConfig& config, unsigned seed);
  static int64_t LongestDelay(const VirtualConfig& config);
  StereoFrame Record(const DelayLine& played, int64_t t) override;

 private:
  int64_t latency_;
  float gain_;
  Biquad hpL_, hpR_, lpL_, lpR_;
  NoiseFloor noise_;
};

}  // namespace brevanto
