#pragma once
// "Virtual Room Mic": one microphone on the line between two loudspeakers,
// the left one playing the output's left channel and the right one its
// right channel. Each reaches the microphone after the latency plus its
// travel time, with the gain at the midpoint scaled by distance; the
// microphone records the sum and the noise floor on both channels.

#include "audio/VirtualInput.h"

namespace brevanto {

class VirtualRoomMic final : public VirtualInput {
 public:
  VirtualRoomMic(const VirtualConfig& config, unsigned seed);
  static int64_t LongestDelay(const VirtualConfig& config);
  StereoFrame Record(const DelayLine& played, int64_t t) override;

 private:
  // The way of one loudspeaker's sound to the microphone.
  struct Path {
    int64_t Delay;  // frames
    float Gain;
  };
  enum class Side { Left, Right };
  static Path PathFrom(const VirtualConfig& config, Side speaker);

  Path left_, right_;
  NoiseFloor noise_;
};

}  // namespace brevanto
