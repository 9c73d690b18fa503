#pragma once
// Settings of the built-in virtual devices, read from BREVANTO_VIRTUAL as
// comma-separated key=value pairs. A bad pair is an error naming its key:
// a measurement on a silently defaulted setup would look right and be wrong.

#include <string>

namespace brevanto {

struct VirtualConfig {
  double LatencyMs = 5;      // latency_ms: cable and microphone delay
  double GainDb = -3;        // gain_db: cable gain; room mic gain at the midpoint
  double HighPassHz = 20;    // hp_hz: 0 = none
  double LowPassHz = 18000;  // lp_hz: 0 = none
  double NoiseDb = -96;      // noise_db: white-noise floor, RMS relative to full scale
  double SpeakersM = 2;      // speakers_m: distance between the two loudspeakers
  double MicCm = 10;         // mic_cm: microphone offset from the midpoint, + toward right
  double SoundSpeed = 343;   // room_c: m/s
};

// Throws std::invalid_argument naming the key of the first bad pair.
VirtualConfig ParseVirtualConfig(const std::string& text);

// The loopback cable's configured magnitude response at `hz`:
// gain x |H_hp| x |H_lp|, as a linear factor.
double CableMagnitude(const VirtualConfig& config, double hz);

}  // namespace brevanto
