#pragma once
// What the report must find on a loop model: each figure worked out from the
// model's settings, for the analysis's own tests and for the whole report
// run through the virtual devices.

#include <algorithm>
#include <cmath>

#include "LoopModel.h"
#include "dsp/Biquad.h"
#include "report/BandPower.h"

namespace brevanto::test {

using report::ReportRate;

constexpr double ToneAmplitude = 0.70794578438413791;  // -3 dBFS

inline double CableDb(const LoopModel& m, double hz) {
  double gain = 1;
  if (m.HighPassHz > 0) gain *= dsp::Biquad::HighPass(m.HighPassHz, ReportRate).Magnitude(hz, ReportRate);
  if (m.LowPassHz > 0) gain *= dsp::Biquad::LowPass(m.LowPassHz, ReportRate).Magnitude(hz, ReportRate);
  return 20 * std::log10(gain);
}

inline double ResponseExtreme(const LoopModel& m, bool highest) {
  double extreme = 0;
  for (double hz = 40; hz <= 15000; hz *= 1.001) {
    const double db = CableDb(m, hz) - CableDb(m, 1000);
    extreme = highest ? std::max(extreme, db) : std::min(extreme, db);
  }
  return extreme;
}

inline double LatencyMs(const LoopModel& m) { return std::round(m.LatencyMs * ReportRate / 1000) * 1000 / ReportRate; }

// The polynomial's THD for a sine of amplitude a.
inline double ThdDb(const LoopModel& m) {
  const Polynomial p = PolynomialFor(m);
  const double a = ToneAmplitude;
  const double fundamental = a + 0.75 * p.C3 * a * a * a;
  return 20 * std::log10(std::hypot(p.C2 * a * a / 2, p.C3 * a * a * a / 4) / fundamental);
}

// SMPTE sidebands of the polynomial: C2 gives 7 kHz +- 60 Hz, C3 gives
// 7 kHz +- 120 Hz; both tones pass the cubic term into the 7 kHz line.
inline double ImdDb(const LoopModel& m) {
  const Polynomial p = PolynomialFor(m);
  const double b = ToneAmplitude / 5, a = 4 * b;
  const double carrier = b + p.C3 * (1.5 * a * a * b + 0.75 * b * b * b);
  const double first = p.C2 * a * b, second = 0.75 * p.C3 * a * a * b;
  return 10 * std::log10(2 * (first * first + second * second) / (carrier * carrier));
}

// White noise of the model's RMS in dBFS of a full-scale sine, A-weighted
// over 20 Hz..20 kHz.
inline double NoiseDbfsA(const LoopModel& m) {
  double weighted = 0;
  const double step = 0.5;
  for (double hz = report::BandLowHz; hz <= report::BandHighHz; hz += step) {
    weighted += std::pow(report::AWeighting(hz), 2) * step;
  }
  return m.NoiseDb + 10 * std::log10(2 * weighted / (ReportRate / 2.0));
}

inline double DynamicRangeDb(const LoopModel& m) { return m.GainDb - NoiseDbfsA(m); }

inline double GlitchesInTone(const LoopModel& m) {
  // The tone comes back from the latency to 10 s later; the analysis skips
  // its first 50 ms and last 20 ms.
  const double first = LatencyMs(m) / 1000 + 0.05, last = LatencyMs(m) / 1000 + 10 - 0.02;
  int count = 0;
  for (int64_t at : LostFrames(m, report::CaptureFrames())) {
    const double s = static_cast<double>(at) / ReportRate;
    count += s > first && s < last;
  }
  return count;
}

}  // namespace brevanto::test
