#pragma once
// Settings of the built-in virtual devices, read from BREVANTO_VIRTUAL as
// comma-separated key=value pairs. A bad pair is an error naming its key:
// a measurement on a silently defaulted setup would look right and be wrong.

#include <limits>
#include <string>

namespace brevanto {

// A level that is not there at all (the default of the cable's faults).
constexpr double NoLevelDb = -std::numeric_limits<double>::infinity();

struct VirtualConfig {
  double LatencyMs = 5;      // latency_ms: cable and microphone delay
  double GainDb = -3;        // gain_db: cable gain; room mic gain at the midpoint
  double HighPassHz = 20;    // hp_hz: 0 = none
  double LowPassHz = 18000;  // lp_hz: 0 = none
  double NoiseDb = -96;      // noise_db: white-noise floor, RMS relative to full scale
  double SpeakersM = 2;      // speakers_m: distance between the two loudspeakers
  double MicCm = 10;         // mic_cm: microphone offset from the midpoint, + toward right
  double SoundSpeed = 343;   // room_c: m/s
  // The cable's faults, for testing measurements against a known truth.
  double H2Db = NoLevelDb;         // h2_db: 2nd harmonic of a full-scale sine
  double H3Db = NoLevelDb;         // h3_db: 3rd harmonic of a full-scale sine
  double CrosstalkDb = NoLevelDb;  // crosstalk_db: each channel into the other
  double RatePpm = 0;              // rate_ppm: how much faster the capture clock runs
  double GlitchS = 0;              // glitch_s: one frame lost every so many seconds; 0 = never
  // The path's faults, each of which one of the report's path checks names.
  bool Swap = false;         // swap=1: left comes back on the right input, right on the left
  bool InvertLeft = false;   // invert=left (or both): the left input upside down
  bool InvertRight = false;  // invert=right (or both)
  double BandHz = 0;         // band_hz: corner of an 8th-order Butterworth low-pass; 0 = none
  double BalanceDb = 0;      // balance_db: the right channel's gain over the left's
  double Dc = 0;             // dc: DC offset of both inputs, a fraction of full scale
  // channels: how many channels the devices have for measurement streams,
  // 2 to 32, output k feeding input k; the window's streams stay stereo.
  double Channels = 2;
};

// Filter corners go up to 0.49 x the highest rate a measurement stream
// opens at. A corner acts on a stream below its Nyquist frequency; above
// it, there is nothing for the filter to cut (the window's 44.1 kHz streams
// then pass unfiltered), and a measurement stream refuses a corner above
// 0.49 x its rate (VirtualDuplex.h).
constexpr double HighestCornerHz = 0.49 * 384000;
inline bool CornerActs(double hz, double rate) { return hz > 0 && hz < rate / 2; }

// Throws std::invalid_argument naming the key of the first bad pair.
VirtualConfig ParseVirtualConfig(const std::string& text);

// The loopback cable's configured magnitude response at `hz`:
// gain x |H_hp| x |H_lp|, as a linear factor.
double CableMagnitude(const VirtualConfig& config, double hz);

}  // namespace brevanto
