// The report's path checks end to end on the virtual cable: each fault the
// cable is set up with gives exactly its warning code (and channel), a
// clean cable none; and a figure a glitch spoiled is named as not measured
// by the text, the JSON and the limits gate.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"

namespace brevanto::test {
namespace {

// A warning as a script reads it: code and channel ("" for none).
using Coded = std::pair<std::string, std::string>;

std::multiset<Coded> Codes(const nlohmann::json& report) {
  std::multiset<Coded> codes;
  for (const auto& w : report.at("warnings")) {
    codes.insert({w.at("code"), w.at("channel").is_null() ? "" : w.at("channel").get<std::string>()});
  }
  return codes;
}

struct PathCase {
  const char* Setup;  // BREVANTO_VIRTUAL
  std::multiset<Coded> Expected;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << (*c.Setup ? c.Setup : "default cable"); }

class ReportPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ReportPath, EachFaultGivesExactlyItsCode) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", GetParam().Setup);
  const CliResult r = RunCli({"report", "--fast", "--json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const nlohmann::json report = nlohmann::json::parse(r.Out);
  EXPECT_EQ(Codes(report), GetParam().Expected) << report.at("warnings");
  // Crossed channels are measured by the channel played: the figures stay
  // the cable's.
  if (!std::string(GetParam().Setup).starts_with("swap")) return;
  for (const auto& f : report.at("figures")) {
    if (f.at("name") == "latency") {
      EXPECT_NEAR(f.at("value").get<double>(), 5, 0.1) << f;
    }
    if (f.at("name") == "crosstalk_1khz") {
      EXPECT_LT(f.at("value").get<double>(), -80) << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cable, ReportPath,
    ::testing::Values(
        // Clean loops, among them gentle filters, leaks, drift and
        // differences too small to name.
        PathCase{"", {}}, PathCase{"hp_hz=150,lp_hz=9000", {}}, PathCase{"crosstalk_db=-10", {}},
        PathCase{"rate_ppm=100,h2_db=-50", {}}, PathCase{"balance_db=-0.4", {}}, PathCase{"dc=-0.0005", {}},
        PathCase{"swap=1", {{"channels_swapped", ""}}}, PathCase{"invert=left", {{"polarity_inverted", "left"}}},
        PathCase{"invert=both", {{"polarity_inverted", "left"}, {"polarity_inverted", "right"}}},
        PathCase{"swap=1,invert=right", {{"channels_swapped", ""}, {"polarity_inverted", "right"}}},
        PathCase{"band_hz=8000", {{"band_limited", "left"}, {"band_limited", "right"}}},
        PathCase{"band_hz=11025", {{"band_limited", "left"}, {"band_limited", "right"}}},
        PathCase{"balance_db=1", {{"level_mismatch", ""}}}, PathCase{"balance_db=-0.7", {{"level_mismatch", ""}}},
        PathCase{"dc=0.01", {{"dc_offset", "left"}, {"dc_offset", "right"}}},
        PathCase{"dc=-0.002", {{"dc_offset", "left"}, {"dc_offset", "right"}}}));

TEST(ReportPath, TheBandEdgeAndTheLevelsAreNamed) {
  const struct {
    const char* Setup;
    const char* Said;
  } cases[] = {
      {"band_hz=8000", "falls off steeply above 8.0 kHz, well below the 22.05 kHz"},
      {"balance_db=1", "the right channel is 1.0 dB above the left at 1 kHz"},
      {"dc=0.01", "DC offset of -40.0 dBFS (1.000 % of full scale)"},
  };
  for (const auto& c : cases) {
    const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", c.Setup);
    const CliResult r = RunCli({"report", "--fast"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Err.find(c.Said), std::string::npos) << c.Setup << ": " << r.Err;
  }
}

// The cable loses a frame in the tone's last second (the cable counts from
// when it opened, a second before the stimulus), from which THD and THD+N
// are read: those are not measured, everything else is, and a gate on them
// fails naming why.
TEST(ReportPath, AGlitchedFigureIsNotMeasuredAndFailsItsLimit) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "glitch_s=10.6");
  const TempDir dir;
  WriteFile(dir / "limits.txt", "thdn_db -200 0\nnoise -200 0\n");
  const CliResult r = RunCli(
      {"report", "--fast", "--limits", dir / "limits.txt", "--json-file", dir / "r.json", "--html", dir / "r.html"});
  EXPECT_EQ(r.Status, 3) << r.Err;
  const nlohmann::json report = nlohmann::json::parse(ReadFile(dir / "r.json"));
  std::string reason;
  for (const auto& f : report.at("figures")) {
    const std::string name = f.at("name");
    if (name.starts_with("thd")) {
      EXPECT_TRUE(f.at("value").is_null()) << f;
      EXPECT_EQ(f.at("grade"), "") << f;
      ASSERT_TRUE(f.contains("invalid")) << f;
      reason = f.at("invalid");
      EXPECT_TRUE(reason.starts_with("glitch at ")) << reason;
      EXPECT_NE(r.Out.find(f.at("key").get<std::string>() + " not measured: " + reason + "\n"), std::string::npos)
          << r.Out;
      EXPECT_NE(r.Err.find("outside limits: thdn_db_left not measured: " + reason + " (limits -200 to 0)"),
                std::string::npos)
          << r.Err;
    } else {
      EXPECT_TRUE(f.at("value").is_number()) << f;
      EXPECT_FALSE(f.contains("invalid")) << f;
    }
  }
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(r.Err.find("outside limits: noise"), std::string::npos) << r.Err;
  EXPECT_NE(ReadFile(dir / "r.html").find("<td class=\"n\">not measured: " + reason + "</td>"), std::string::npos);
}

}  // namespace
}  // namespace brevanto::test
