#pragma once
// The frequency grid of the sine sweep: 10 Hz to 20 kHz in 280 points, the
// step growing with the frequency so each decade gets a fair share of points.

namespace brevanto {

constexpr float SweepFirstHz = 10.0f;
constexpr float SweepLastHz = 20000.0f;
constexpr int SweepGridPoints = 280;

// The grid frequency after f, or 0 once f has reached the last one.
float NextSweepFrequency(float f);

}  // namespace brevanto
