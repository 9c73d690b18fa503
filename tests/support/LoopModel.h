#pragma once
// A sound card loop worked out offline: what the input records when the
// report's stimulus is played through a cable with known faults. The fields
// are the virtual devices' settings of the same names, so that the figures
// the report must find are known exactly.

#include <cstdint>
#include <vector>

#include "report/ReportStimulus.h"

namespace brevanto::test {

struct LoopModel {
  double LatencyMs = 5;       // latency_ms, rounded to whole frames
  double GainDb = 0;          // gain_db
  double HighPassHz = 0;      // hp_hz: RBJ second order, Q 0.7071; 0 = none
  double LowPassHz = 0;       // lp_hz: likewise
  double NoiseDb = -300;      // noise_db: white noise, RMS against full scale
  double H2Db = -300;         // h2_db: 2nd harmonic of a full-scale sine, from
  double H3Db = -300;         // h3_db: a memoryless polynomial; 3rd likewise
  double CrosstalkDb = -300;  // crosstalk_db: each channel leaks into the other
  double RatePpm = 0;         // rate_ppm: the capture clock runs this much faster
  double GlitchS = 0;         // glitch_s: one frame lost every so many seconds; 0 = never
  unsigned Seed = 1;
};

// The coefficients of y = x + C2 x^2 + C3 x^3 that give a full-scale sine
// the model's 2nd and 3rd harmonics.
struct Polynomial {
  double C2, C3;
};
Polynomial PolynomialFor(const LoopModel& m);

// Frames lost by the capture, counted in capture frames from its start.
std::vector<int64_t> LostFrames(const LoopModel& m, int64_t captureFrames);

// The capture, interleaved, from the frame recorded as the stimulus's first
// frame was played (so its offset is 0), `frames` long.
std::vector<int16_t> RunLoop(const LoopModel& m, const report::Stimulus& s, int64_t frames = report::CaptureFrames());

}  // namespace brevanto::test
