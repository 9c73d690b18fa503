#pragma once
// What the report's command-line tests share: the virtual cable set up as
// a loop model describes it, and the figure lines read back.

#include <map>
#include <sstream>
#include <string>

#include "LoopModel.h"

namespace brevanto::test {

// BREVANTO_VIRTUAL for the cable a loop model describes.
inline std::string VirtualSetting(const LoopModel& m) {
  std::ostringstream s;
  s << "latency_ms=" << m.LatencyMs << ",gain_db=" << m.GainDb << ",hp_hz=" << m.HighPassHz << ",lp_hz=" << m.LowPassHz
    << ",noise_db=" << m.NoiseDb;
  const auto fault = [&s](const char* key, double value, double none) {
    if (value != none) s << "," << key << "=" << value;
  };
  fault("h2_db", m.H2Db, -300);
  fault("h3_db", m.H3Db, -300);
  fault("crosstalk_db", m.CrosstalkDb, -300);
  fault("rate_ppm", m.RatePpm, 0);
  fault("glitch_s", m.GlitchS, 0);
  return s.str();
}

// "name value unit" lines by name.
inline std::map<std::string, double> Figures(const std::string& out) {
  std::map<std::string, double> figures;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    double value = 0;
    if (words >> name >> value) figures[name] = value;
  }
  return figures;
}

}  // namespace brevanto::test
