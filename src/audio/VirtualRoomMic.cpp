#include "audio/VirtualRoomMic.h"

#include <algorithm>
#include <cmath>

namespace brevanto {

VirtualRoomMic::VirtualRoomMic(const VirtualConfig& config, unsigned seed)
    : left_(PathFrom(config, Side::Left)), right_(PathFrom(config, Side::Right)), noise_(config, seed) {}

// The microphone sits mic_cm from the midpoint, toward the right loudspeaker
// when positive; the gain is gain_db at the midpoint and falls with distance.
VirtualRoomMic::Path VirtualRoomMic::PathFrom(const VirtualConfig& config, Side speaker) {
  const double half = config.SpeakersM / 2, offset = config.MicCm / 100;
  const double distance = speaker == Side::Left ? half + offset : half - offset;
  const double gain = std::pow(10.0, config.GainDb / 20);
  return {FramesOf(config.LatencyMs / 1000 + distance / config.SoundSpeed), static_cast<float>(gain * half / distance)};
}

int64_t VirtualRoomMic::LongestDelay(const VirtualConfig& config) {
  return std::max(PathFrom(config, Side::Left).Delay, PathFrom(config, Side::Right).Delay);
}

StereoFrame VirtualRoomMic::Record(const DelayLine& played, int64_t t) {
  const float mic =
      played.At(t - left_.Delay).L * left_.Gain + played.At(t - right_.Delay).R * right_.Gain + noise_.Next();
  return {mic, mic};
}

}  // namespace brevanto
