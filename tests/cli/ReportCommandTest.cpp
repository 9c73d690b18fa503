// The sound card report end to end on the virtual devices and simulated
// time: the virtual cable set up with known faults, each figure compared
// with what those settings give.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "LoopTruth.h"
#include "ReportCommandSupport.h"
#include "ReportFixture.h"
#include "report/ReportPlots.h"
#include "report/ReportStimulus.h"

namespace brevanto::test {
namespace {

struct Expected {
  const char* Figure;
  std::function<double(const LoopModel&)> Truth;
  double Tolerance;
};

struct ReportCase {
  std::string Name;
  std::function<void(LoopModel&)> Change;
  std::vector<Expected> Figures;
};

const double OneSampleMs = 1000.0 / ReportRate;

double Is(double v) { return v; }

// How far the latency moves over the stimulus at the cable's clock offset.
double DriftMs(const LoopModel& m) {
  return m.RatePpm * 1e-6 * static_cast<double>(report::StimulusFrames()) / ReportRate * 1000;
}

const ReportCase Cases[] = {
    {"DefaultCable",
     [](LoopModel&) {},
     {{"latency", LatencyMs, OneSampleMs},
      {"response_plus", [](const LoopModel& m) { return ResponseExtreme(m, true); }, 0.1},
      {"response_minus", [](const LoopModel& m) { return ResponseExtreme(m, false); }, 0.1},
      {"glitches", [](const LoopModel&) { return Is(0); }, 0},
      {"clock", [](const LoopModel&) { return Is(0); }, 2}}},
    {"LateCable", [](LoopModel& m) { m.LatencyMs = 37.3; }, {{"latency", LatencyMs, OneSampleMs}}},
    // A sound server's loop with a generous buffer, or a network between:
    // far beyond half a second, each figure still the cable's.
    {"SlowLoop",
     [](LoopModel& m) { m.LatencyMs = 750; },
     {{"latency", LatencyMs, OneSampleMs},
      {"response_plus", [](const LoopModel& m) { return ResponseExtreme(m, true); }, 0.1},
      {"response_minus", [](const LoopModel& m) { return ResponseExtreme(m, false); }, 0.1},
      {"glitches", [](const LoopModel&) { return Is(0); }, 0}}},
    {"SlowerLoop",
     [](LoopModel& m) { m.LatencyMs = 1500, m.H2Db = -50; },
     {{"latency", LatencyMs, OneSampleMs},
      {"response_plus", [](const LoopModel& m) { return ResponseExtreme(m, true); }, 0.1},
      {"response_minus", [](const LoopModel& m) { return ResponseExtreme(m, false); }, 0.1},
      {"thd_db", ThdDb, 0.5},
      {"imd_db", ImdDb, 0.5}}},  // the last segment, which comes back last
    // A narrow band delays the impulse response's peak, so the latency is
    // only checked on the wide cables.
    {"NarrowCable",
     [](LoopModel& m) { m.HighPassHz = 150, m.LowPassHz = 9000; },
     {{"response_plus", [](const LoopModel& m) { return ResponseExtreme(m, true); }, 0.1},
      {"response_minus", [](const LoopModel& m) { return ResponseExtreme(m, false); }, 0.1}}},
    {"Distortion", [](LoopModel& m) { m.H2Db = -50, m.H3Db = -60; }, {{"thd_db", ThdDb, 0.5}, {"imd_db", ImdDb, 0.5}}},
    {"ThirdHarmonicAlone", [](LoopModel& m) { m.H3Db = -40; }, {{"thd_db", ThdDb, 0.5}}},
    {"Noise", [](LoopModel& m) { m.NoiseDb = -80; }, {{"noise", NoiseDbfsA, 1}, {"dynamic_range", DynamicRangeDb, 1}}},
    {"Crosstalk",
     [](LoopModel& m) { m.CrosstalkDb = -60; },
     {{"crosstalk_100hz", [](const LoopModel& m) { return m.CrosstalkDb; }, 1},
      {"crosstalk_1khz", [](const LoopModel& m) { return m.CrosstalkDb; }, 1},
      {"crosstalk_10khz", [](const LoopModel& m) { return m.CrosstalkDb; }, 1}}},
    {"CaptureClockFaster",
     [](LoopModel& m) { m.RatePpm = 100; },
     {{"clock", [](const LoopModel& m) { return m.RatePpm; }, 2}}},
    {"CaptureClockSlower",
     [](LoopModel& m) { m.RatePpm = -250; },
     {{"clock", [](const LoopModel& m) { return m.RatePpm; }, 2}}},
    // A capture clock running off moves the latency as the run goes on:
    // the latency is the one at the start, the drift given beside it.
    {"DriftingCable",
     [](LoopModel& m) { m.LatencyMs = 13.7, m.RatePpm = 35; },
     {{"latency", [](const LoopModel& m) { return m.LatencyMs; }, 0.1}, {"latency_drift", DriftMs, 0.01}}},
    {"FastDriftingCable", [](LoopModel& m) { m.RatePpm = 1000; }, {{"latency_drift", DriftMs, 0.05}}},
    {"SlowDriftingCable",
     [](LoopModel& m) { m.LatencyMs = 13.7, m.RatePpm = -35; },
     {{"latency", [](const LoopModel& m) { return m.LatencyMs; }, 0.1}, {"latency_drift", DriftMs, 0.01}}},
    // The cable loses its frames counted from when it opened, not from the
    // stimulus: 9 or 10 of them fall in the 10 s tone.
    {"OneLostFrameASecond",
     [](LoopModel& m) { m.GlitchS = 1; },
     {{"glitches", [](const LoopModel&) { return 9.5; }, 0.5}}},
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.Name; }

class ReportCommand : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportCommand, FindsTheVirtualCablesTruthOnBothChannels) {
  const ReportCase& c = GetParam();
  LoopModel m = DefaultCable();
  c.Change(m);
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", VirtualSetting(m));
  const CliResult r = RunCli({"report", "--fast"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<std::string, double> figures = Figures(r.Out);
  for (const Expected& e : c.Figures) {
    for (const char* side : {"_left", "_right"}) {
      const std::string key = e.Figure + std::string(side);
      ASSERT_EQ(figures.count(key), 1u) << key << "\n" << r.Out;
      EXPECT_NEAR(figures.at(key), e.Truth(m), e.Tolerance) << key;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cable, ReportCommand, ::testing::ValuesIn(Cases),
                         [](const auto& row) { return row.param.Name; });

// The refusal is also the record the files keep, as sweep and locate
// print theirs, with the volume it played at.
TEST(ReportCommand, RefusesASilentCableWithStatusOne) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "gain_db=-200,noise_db=-300");
  const TempDir dir;
  const CliResult r =
      RunCli({"report", "--fast", "--volume", "80", "--json", dir / "r.json", "--html", dir / "r.html"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("Nothing comes back"), std::string::npos) << r.Err;
  const nlohmann::json json = nlohmann::json::parse(ReadFile(dir / "r.json"));
  EXPECT_NE(json.at("refusal").get<std::string>().find("Nothing comes back"), std::string::npos) << json;
  EXPECT_TRUE(json.at("figures").empty());
  EXPECT_EQ(json.at("volume_percent"), 80);
  EXPECT_NE(ReadFile(dir / "r.html").find("Nothing comes back"), std::string::npos);
}

struct RefusedCable {
  const char* Setup;  // BREVANTO_VIRTUAL
  const char* Said;
};

void PrintTo(const RefusedCable& c, std::ostream* os) { *os << c.Setup; }

class RefusedLoop : public ::testing::TestWithParam<RefusedCable> {};

// Each loop the report can not measure is refused with what was found,
// not with "nothing comes back" when the tone did come back.
TEST_P(RefusedLoop, SaysWhatCameBackWithStatusOne) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", GetParam().Setup);
  const CliResult r = RunCli({"report", "--fast"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find(GetParam().Said), std::string::npos) << r.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Report, RefusedLoop,
    ::testing::Values(
        RefusedCable{"latency_ms=2500",
                     "The test tone comes back 2.50 s after it was played on both channels: the report measures loops "
                     "of up to 2.00 s."},
        RefusedCable{"gain_db=20", "The test tone comes back clipped, at full scale on both channels"},
        RefusedCable{"noise_db=-10", "buried in noise, only"},
        RefusedCable{"noise_db=0", "The test tone comes back clipped and buried in noise"},
        RefusedCable{"gain_db=-200,noise_db=-90", "Nothing comes back on either channel"}));

TEST(ReportCommand, NamesEachFigureOutsideItsLimitsWithStatusThree) {
  const TempDir dir;
  WriteFile(dir / "limits.txt",
            "# a QA bench's gate\n"
            "latency 0 1\n"
            "noise_left -200 -50\n"
            "\n"
            "thd_db_right -200 -150\n");
  const CliResult r = RunCli({"report", "--fast", "--limits", dir / "limits.txt"});
  EXPECT_EQ(r.Status, 3) << r.Err;
  EXPECT_NE(r.Err.find("outside limits: latency_left 5"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("outside limits: latency_right 5"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("outside limits: thd_db_right"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("noise_left"), std::string::npos) << r.Err;
}

TEST(ReportCommand, WritesTheSameFiguresToHtmlAndJson) {
  const TempDir dir;
  const CliResult r = RunCli({"report", "--fast", "--html", dir / "r.html", "--json-file", dir / "r.json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  const std::map<std::string, double> figures = Figures(r.Out);
  const nlohmann::json json = nlohmann::json::parse(ReadFile(dir / "r.json"));
  EXPECT_EQ(json["recording_device"], "Virtual Loopback");
  ASSERT_EQ(json["figures"].size(), figures.size());
  // stdout keeps six significant digits.
  for (const auto& f : json["figures"]) {
    const double value = f["value"].get<double>();
    EXPECT_NEAR(value, figures.at(f["key"]), 1e-5 * std::max(1.0, std::abs(value))) << f;
  }
  // Each of response, thd, h2, h3, noise and tone spectra, phase, group
  // delay, impulse and step, on both channels.
  EXPECT_EQ(json["curves"].size(), 20u);

  const std::string html = ReadFile(dir / "r.html");
  EXPECT_NE(html.find("<td>Virtual Output"), std::string::npos);
  EXPECT_NE(html.find("<code>thd_db_left</code>"), std::string::npos);
  size_t plots = 0;
  for (size_t at = 0; (at = html.find("data:image/png;base64,", at)) != std::string::npos; ++at) ++plots;
  EXPECT_EQ(plots, report::ReportPlots().size());
}

// The minute the report was made, which differs between two runs now and
// then.
nlohmann::json Undated(nlohmann::json report) {
  report.erase("date");
  return report;
}

// --json prints the report as one JSON object on one line; the older
// --json FILE and --json - still write and print the indented file, each
// with one note on standard error.
TEST(ReportCommand, JsonOnOneLineAndTheOlderFormsWithANote) {
  const TempDir dir;
  const CliResult line = RunCli({"report", "--fast", "--json", "--json-file", dir / "new.json"});
  ASSERT_EQ(line.Status, 0) << line.Err;
  EXPECT_EQ(line.Err, "");
  EXPECT_EQ(std::count(line.Out.begin(), line.Out.end(), '\n'), 1);
  const nlohmann::json file = nlohmann::json::parse(ReadFile(dir / "new.json"));
  EXPECT_EQ(Undated(nlohmann::json::parse(line.Out)), Undated(file));

  const CliResult oldFile = RunCli({"report", "--fast", "--json", dir / "old.json"});
  ASSERT_EQ(oldFile.Status, 0) << oldFile.Err;
  EXPECT_EQ(oldFile.Err, "brevanto report: --json FILE is deprecated; use --json-file FILE\n");
  EXPECT_EQ(Figures(oldFile.Out).size(), file["figures"].size());
  EXPECT_EQ(Undated(nlohmann::json::parse(ReadFile(dir / "old.json"))), Undated(file));

  const CliResult oldOut = RunCli({"report", "--fast", "--json", "-"});
  ASSERT_EQ(oldOut.Status, 0) << oldOut.Err;
  EXPECT_NE(oldOut.Err.find("--json - is deprecated; use --json,"), std::string::npos) << oldOut.Err;
  EXPECT_EQ(std::count(oldOut.Err.begin(), oldOut.Err.end(), '\n'), 1) << oldOut.Err;
  EXPECT_EQ(oldOut.Out.rfind("{\n \"program\": \"Brevanto\",\n", 0), 0u);
  EXPECT_EQ(Undated(nlohmann::json::parse(oldOut.Out)), Undated(file));
}

// A limits file as people save it: a byte-order mark, a comment after the
// limits, a "+" before a number. Each limit is still applied.
TEST(ReportCommand, TakesLimitsAsEditorsSaveThem) {
  const TempDir dir;
  WriteFile(dir / "limits.txt", "\xEF\xBB\xBFlatency +0 +1  # ms\r\nnoise -200 -50 # A-weighted\r\n");
  const CliResult r = RunCli({"report", "--fast", "--limits", dir / "limits.txt"});
  EXPECT_EQ(r.Status, 3) << r.Err;
  EXPECT_NE(r.Err.find("outside limits: latency_left 5"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("noise"), std::string::npos) << r.Err;
}

// A gate whose limits can not be read would pass everything.
TEST(ReportCommand, RefusesLimitsThatAreNoReadableFileWithStatusTwo) {
  const TempDir dir;
  WriteFile(dir / "locked.txt", "latency 0 1\n");
  std::filesystem::permissions(dir / "locked.txt", std::filesystem::perms::none);
  std::vector<std::pair<std::string, std::string>> cases = {
      {dir.Path(), "it is a folder"},
      {dir / "none.txt", "No such file or directory"},
      {"/dev/zero", "longer than 1 MB"},
  };
  if (geteuid() != 0) cases.push_back({dir / "locked.txt", "Permission denied"});  // root reads it all the same
  for (const auto& [path, why] : cases) {
    const CliResult r = RunCli({"report", "--fast", "--limits", path});
    EXPECT_EQ(r.Status, 2) << path;
    EXPECT_EQ(r.Out, "") << path;
    EXPECT_NE(r.Err.find("--limits '" + path + "': " + why), std::string::npos) << r.Err;
  }
}

struct BadLimits {
  std::string Text;
  std::string Message;
};

// The text's start, readable: the text may be megabytes, and hold a NUL.
void PrintTo(const BadLimits& c, std::ostream* os) {
  for (char ch : c.Text.substr(0, 24)) *os << (ch >= ' ' && ch <= '~' ? ch : '.');
}

class MalformedLimits : public ::testing::TestWithParam<BadLimits> {};

TEST_P(MalformedLimits, StopBeforeMeasuringWithStatusTwoNamingTheLine) {
  const TempDir dir;
  WriteFile(dir / "limits.txt", GetParam().Text);
  const CliResult r = RunCli({"report", "--fast", "--limits", dir / "limits.txt"});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find(GetParam().Message), std::string::npos) << r.Err;
  // One line, whatever the file holds.
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  EXPECT_LT(r.Err.size(), 300u);
}

INSTANTIATE_TEST_SUITE_P(
    Report, MalformedLimits,
    ::testing::Values(BadLimits{"thd_db 0\n", "line 1: expected 'name min max'"},
                      BadLimits{"latency 0 1\nthd -1 0\n", "line 2: no figure is called 'thd'"},
                      BadLimits{"noise_left -90 x\n", "line 1: 'x' is not a number"},
                      BadLimits{"noise 0 -1\n", "line 1: min 0 is above max -1"},
                      BadLimits{"noise 0 1 2\n", "line 1: expected 'name min max'"},
                      BadLimits{"curve response 20 20000 -1\n", "line 1: expected 'curve NAME FMIN FMAX MIN MAX'"},
                      BadLimits{"latency 0 10\ncurve respons 20 20000 -1 1\n", "line 2: no curve is called 'respons'"},
                      BadLimits{std::string("latency 0 1\n\0\n", 14), "line 2: a NUL byte"},
                      BadLimits{std::string(100000, 'x') + " 0 1\n",
                                "line 1: no figure is called '" + std::string(40, 'x') + "...'"},
                      BadLimits{"latency 0 " + std::string(100000, '9') + "x\n",
                                "line 1: '" + std::string(40, '9') + "...' is not a number"}));

}  // namespace
}  // namespace brevanto::test
