// Every figure of the report against a loop whose truth is known: the
// stimulus is put through a model cable offline and the figure compared
// with what the model's settings give.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "LoopTruth.h"
#include "ReportFixture.h"

namespace brevanto::test {
namespace {

using report::Channel;
using report::Channels;
using report::ReportRate;

// One row of the table: a builder for the model cable, the report figure's key, the value that
// model should give for it, and the allowed absolute difference, in the figure's own units.
struct FigureCase {
  std::string Name;
  std::function<LoopModel()> Model;
  const char* Figure;
  std::function<double(const LoopModel&)> Truth;
  double Tolerance;
};

// Starts from the default cable so each row differs from it only in what that row tests.
LoopModel With(std::function<void(LoopModel&)> change) {
  LoopModel m = DefaultCable();
  change(m);
  return m;
}

// Latency rows allow one sample period, 1000 / ReportRate ms. The level is expected 3 dB below the
// model's gain plus its response at 1 kHz. Crosstalk and clock rows compare with the model's own
// setting, and the glitch row needs the exact count. In the narrow cable, the comma joins both
// changes into one statement.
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

// googletest prints a failing case through this overload, so a row shows by its name.
void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.Name; }

class AnalysisFigures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(AnalysisFigures, MatchTheLoopsTruthOnBothChannels) {
  const FigureCase& c = GetParam();
  const LoopModel m = c.Model();
  const report::Report r = ReportOf(m);
  // A refused report has no figures to compare, so the test stops here with the refusal's reason.
  ASSERT_FALSE(r.Refusal) << *r.Refusal;
  // A figure is a number, or says why it is not one.
  for (const report::Figure& f : r.Figures) EXPECT_TRUE(std::isfinite(f.Value) || !f.Invalid.empty()) << f.Key();
  // Both channels carry the same model, so each must read the same truth.
  for (Channel ch : Channels) {
    const report::Figure* f = r.Find(c.Figure, ch);
    ASSERT_NE(f, nullptr) << c.Figure << " " << report::ChannelName(ch);
    EXPECT_NEAR(f->Value, c.Truth(m), c.Tolerance) << f->Key();
  }
}

// The suffix names each instance by its row, so the names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Report, AnalysisFigures, ::testing::ValuesIn(Cases),
                         [](const auto& row) { return row.param.Name; });

}  // namespace
}  // namespace brevanto::test
