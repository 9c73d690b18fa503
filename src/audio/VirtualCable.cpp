#include "audio/VirtualCable.h"

#include <cmath>

#include "engine/SignalState.h"

namespace brevanto {

VirtualCable::VirtualCable(const VirtualConfig& config, unsigned seed)
    : latency_(LongestDelay(config)),
      gain_(static_cast<float>(std::pow(10.0, config.GainDb / 20))),
      noise_(config, seed) {
  if (config.HighPassHz > 0) hpL_ = hpR_ = Biquad::HighPass(config.HighPassHz, SampleRateHz);
  if (config.LowPassHz > 0) lpL_ = lpR_ = Biquad::LowPass(config.LowPassHz, SampleRateHz);
}

int64_t VirtualCable::LongestDelay(const VirtualConfig& config) { return FramesOf(config.LatencyMs / 1000); }

StereoFrame VirtualCable::Record(const DelayLine& played, int64_t t) {
  const StereoFrame& x = played.At(t - latency_);
  const double left = lpL_.Process(hpL_.Process(x.L));
  const double right = lpR_.Process(hpR_.Process(x.R));
  // Right before left: the order the cable has always drawn its noise in,
  // so a run with the same settings records the same samples.
  const float rightNoise = noise_.Next();
  const float leftNoise = noise_.Next();
  return {static_cast<float>(left) * gain_ + leftNoise, static_cast<float>(right) * gain_ + rightNoise};
}

}  // namespace brevanto
