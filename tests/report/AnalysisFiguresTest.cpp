// Every figure of the report against a loop whose truth is known: the
// stimulus is put through a model cable offline and the figure compared
// with what the model's settings give.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "ReportFixture.h"
#include "audio/Biquad.h"
#include "report/BandPower.h"

namespace brevanto::test {
namespace {

using report::Channel;
using report::Channels;
using report::ReportRate;

constexpr double ToneAmplitude = 0.70794578438413791;  // -3 dBFS

double CableDb(const LoopModel& m, double hz) {
  double gain = 1;
  if (m.HighPassHz > 0) gain *= Biquad::HighPass(m.HighPassHz, ReportRate).Magnitude(hz, ReportRate);
  if (m.LowPassHz > 0) gain *= Biquad::LowPass(m.LowPassHz, ReportRate).Magnitude(hz, ReportRate);
  return 20 * std::log10(gain);
}

double ResponseExtreme(const LoopModel& m, bool highest) {
  double extreme = 0;
  for (double hz = 40; hz <= 15000; hz *= 1.001) {
    const double db = CableDb(m, hz) - CableDb(m, 1000);
    extreme = highest ? std::max(extreme, db) : std::min(extreme, db);
  }
  return extreme;
}

double LatencyMs(const LoopModel& m) { return std::round(m.LatencyMs * ReportRate / 1000) * 1000 / ReportRate; }

// The polynomial's THD for a sine of amplitude a.
double ThdDb(const LoopModel& m) {
  const Polynomial p = PolynomialFor(m);
  const double a = ToneAmplitude;
  const double fundamental = a + 0.75 * p.C3 * a * a * a;
  return 20 * std::log10(std::hypot(p.C2 * a * a / 2, p.C3 * a * a * a / 4) / fundamental);
}

// SMPTE sidebands of the polynomial: C2 gives 7 kHz +- 60 Hz, C3 gives
// 7 kHz +- 120 Hz; both tones pass the cubic term into the 7 kHz line.
double ImdDb(const LoopModel& m) {
  const Polynomial p = PolynomialFor(m);
  const double b = ToneAmplitude / 5, a = 4 * b;
  const double carrier = b + p.C3 * (1.5 * a * a * b + 0.75 * b * b * b);
  const double first = p.C2 * a * b, second = 0.75 * p.C3 * a * a * b;
  return 10 * std::log10(2 * (first * first + second * second) / (carrier * carrier));
}

// White noise of the model's RMS in dBFS of a full-scale sine, A-weighted
// over 20 Hz..20 kHz.
double NoiseDbfsA(const LoopModel& m) {
  double weighted = 0;
  const double step = 0.5;
  for (double hz = report::BandLowHz; hz <= report::BandHighHz; hz += step) {
    weighted += std::pow(report::AWeighting(hz), 2) * step;
  }
  return m.NoiseDb + 10 * std::log10(2 * weighted / (ReportRate / 2.0));
}

double DynamicRangeDb(const LoopModel& m) { return m.GainDb - NoiseDbfsA(m); }

double GlitchesInTone(const LoopModel& m) {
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

struct FigureCase {
  std::string Name;
  std::function<LoopModel()> Model;
  const char* Figure;
  std::function<double(const LoopModel&)> Truth;
  double Tolerance;
};

LoopModel With(std::function<void(LoopModel&)> change) {
  LoopModel m = DefaultCable();
  change(m);
  return m;
}

const FigureCase Cases[] = {
    {"LatencyOfTheDefaultCable", [] { return DefaultCable(); }, "latency", LatencyMs, 1000.0 / ReportRate},
    {"LatencyNone", [] { return With([](LoopModel& m) { m.LatencyMs = 0; }); }, "latency", LatencyMs,
     1000.0 / ReportRate},
    {"LatencyLong", [] { return With([](LoopModel& m) { m.LatencyMs = 333.3; }); }, "latency", LatencyMs,
     1000.0 / ReportRate},
    {"LatencyNearTheLongest", [] { return With([](LoopModel& m) { m.LatencyMs = 490; }); }, "latency", LatencyMs,
     1000.0 / ReportRate},
    {"LevelFollowsTheGain", [] { return With([](LoopModel& m) { m.GainDb = -9; }); }, "level",
     [](const LoopModel& m) { return -3 + m.GainDb + CableDb(m, 1000); }, 0.05},
    {"ResponseHighestOfTheDefaultCable", [] { return DefaultCable(); }, "response_plus",
     [](const LoopModel& m) { return ResponseExtreme(m, true); }, 0.1},
    {"ResponseLowestOfTheDefaultCable", [] { return DefaultCable(); }, "response_minus",
     [](const LoopModel& m) { return ResponseExtreme(m, false); }, 0.1},
    {"ResponseLowestOfANarrowCable", [] { return With([](LoopModel& m) { m.HighPassHz = 150, m.LowPassHz = 9000; }); },
     "response_minus", [](const LoopModel& m) { return ResponseExtreme(m, false); }, 0.1},
    {"Thd", [] { return With([](LoopModel& m) { m.H2Db = -50, m.H3Db = -60; }); }, "thd_db", ThdDb, 0.5},
    {"ThdOfAThirdAlone", [] { return With([](LoopModel& m) { m.H3Db = -40; }); }, "thd_db", ThdDb, 0.5},
    {"NoiseLevel", [] { return With([](LoopModel& m) { m.NoiseDb = -80; }); }, "noise", NoiseDbfsA, 1},
    {"DynamicRange", [] { return With([](LoopModel& m) { m.NoiseDb = -80; }); }, "dynamic_range", DynamicRangeDb, 1},
    {"Imd", [] { return With([](LoopModel& m) { m.H2Db = -50, m.H3Db = -60; }); }, "imd_db", ImdDb, 0.5},
    {"CrosstalkAt100Hz", [] { return With([](LoopModel& m) { m.CrosstalkDb = -60; }); }, "crosstalk_100hz",
     [](const LoopModel& m) { return m.CrosstalkDb; }, 1},
    {"CrosstalkAt1kHz", [] { return With([](LoopModel& m) { m.CrosstalkDb = -75; }); }, "crosstalk_1khz",
     [](const LoopModel& m) { return m.CrosstalkDb; }, 1},
    {"CrosstalkAt10kHz", [] { return With([](LoopModel& m) { m.CrosstalkDb = -60; }); }, "crosstalk_10khz",
     [](const LoopModel& m) { return m.CrosstalkDb; }, 1},
    {"ClockFaster", [] { return With([](LoopModel& m) { m.RatePpm = 100; }); }, "clock",
     [](const LoopModel& m) { return m.RatePpm; }, 2},
    {"ClockSlower", [] { return With([](LoopModel& m) { m.RatePpm = -250; }); }, "clock",
     [](const LoopModel& m) { return m.RatePpm; }, 2},
    {"OneLostFrameASecond", [] { return With([](LoopModel& m) { m.GlitchS = 1; }); }, "glitches", GlitchesInTone, 0},
};

void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.Name; }

class AnalysisFigures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(AnalysisFigures, MatchTheLoopsTruthOnBothChannels) {
  const FigureCase& c = GetParam();
  const LoopModel m = c.Model();
  const report::Report r = ReportOf(m);
  ASSERT_FALSE(r.Refusal) << *r.Refusal;
  for (const report::Figure& f : r.Figures) EXPECT_TRUE(std::isfinite(f.Value)) << f.Key();
  for (Channel ch : Channels) {
    const report::Figure* f = r.Find(c.Figure, ch);
    ASSERT_NE(f, nullptr) << c.Figure << " " << report::ChannelName(ch);
    EXPECT_NEAR(f->Value, c.Truth(m), c.Tolerance) << f->Key();
  }
}

INSTANTIATE_TEST_SUITE_P(Report, AnalysisFigures, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace brevanto::test
