#pragma once
// The stimulus, made once, and the report of a loop model on it.

#include "LoopModel.h"
#include "report/ReportAnalysis.h"

namespace brevanto::test {

inline const report::Stimulus& TheStimulus() {
  static const report::Stimulus s = report::MakeStimulus();
  return s;
}

inline report::Report ReportOf(const LoopModel& m) { return report::Analyze(TheStimulus(), RunLoop(m, TheStimulus())); }

// The virtual loopback cable's defaults: 5 ms, -3 dB, 20 Hz high-pass,
// 18 kHz low-pass, noise at -96 dB.
inline LoopModel DefaultCable() {
  LoopModel m;
  m.GainDb = -3;
  m.HighPassHz = 20;
  m.LowPassHz = 18000;
  m.NoiseDb = -96;
  return m;
}

}  // namespace brevanto::test
