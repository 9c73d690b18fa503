// A finished report as the store keeps it: each figure judged against the
// limits, the verdict, text any database takes, a new id.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "StoreTestSupport.h"

namespace brevanto::test {
namespace {

report::Report TwoFigureReport() {
  report::Report r;
  r.Figures = {{"thd_db", "THD", report::Channel::Left, -80, "dB", report::Grade::VeryGood},
               {"thd_db", "THD", report::Channel::Right, -60, "dB", report::Grade::Average},
               {"noise", "Noise", report::Channel::Left, -INFINITY, "dBFS(A)"}};
  r.Curves = {{"response", "Response", report::Channel::Left, "dB", {{20, -0.5}, {1000, 0}}}};
  r.Warnings = {{report::WarningKind::Clipping, report::Channel::Right, "the right channel clips"}};
  return r;
}

const report::ReportContext Context{
    "Virtual Output", "Virtual Loopback", "2026-03-02 11:00", {"A0099", "ana", "L7", "bench-2"}};

TEST(RunRecord, JudgesEachFigureAgainstTheLimitsThatNameIt) {
  const std::string text = "# the bench's gate\nthd_db -200 -70\nthd_db_right -65 0\n";
  const store::LimitsFile limits{text, report::ParseLimits(text)};
  const store::RunRecord run = store::ReportRun(TwoFigureReport(), Context, limits, 3);
  EXPECT_EQ(run.Command, "report");
  EXPECT_EQ(run.Trace, Context.Trace);
  EXPECT_EQ(run.ExitStatus, 3);
  EXPECT_EQ(run.Pass, false);
  EXPECT_EQ(run.LimitsText, text);
  ASSERT_TRUE(run.LimitsSha256);
  EXPECT_TRUE(std::regex_match(*run.LimitsSha256, std::regex("[0-9a-f]{64}")));

  ASSERT_EQ(run.Figures.size(), 3u);
  EXPECT_EQ(run.Figures[0].Key, "thd_db_left");
  EXPECT_EQ(run.Figures[0].InsideLimits, true);
  // Inside the limit by name, outside the one by key: outside.
  EXPECT_EQ(run.Figures[1].InsideLimits, false);
  EXPECT_EQ(run.Figures[1].Grade, "average");
  // Named by no limit; and a value that is not finite is kept as none.
  EXPECT_EQ(run.Figures[2].InsideLimits, std::nullopt);
  EXPECT_EQ(run.Figures[2].Value, std::nullopt);
  ASSERT_EQ(run.Curves.size(), 1u);
  EXPECT_EQ(run.Curves[0].Channel, "left");
  EXPECT_EQ(run.Warnings, std::vector<std::string>{"the right channel clips"});
}

TEST(RunRecord, HasNoVerdictWithoutLimitsAndFailsARefusalWithThem) {
  const store::RunRecord plain = store::ReportRun(TwoFigureReport(), Context, std::nullopt, 0);
  EXPECT_EQ(plain.Pass, std::nullopt);
  EXPECT_EQ(plain.LimitsText, std::nullopt);
  EXPECT_EQ(plain.LimitsSha256, std::nullopt);
  EXPECT_EQ(plain.Figures[0].InsideLimits, std::nullopt);

  report::Report refused;
  refused.Refusal = "Nothing comes back";
  const store::LimitsFile limits{"latency 0 10\n", report::ParseLimits("latency 0 10\n")};
  const store::RunRecord dead = store::ReportRun(refused, Context, limits, 1);
  EXPECT_EQ(dead.Pass, false);
  EXPECT_EQ(dead.ExitStatus, 1);
  EXPECT_EQ(dead.Warnings, std::vector<std::string>{"Nothing comes back"});
}

TEST(RunRecord, TheSameLimitsTextHasTheSameHash) {
  const auto hash = [](const std::string& text) {
    return *store::ReportRun({}, Context, store::LimitsFile{text, {}}, 0).LimitsSha256;
  };
  EXPECT_EQ(hash("noise -200 -90\n"), hash("noise -200 -90\n"));
  EXPECT_NE(hash("noise -200 -90\n"), hash("noise -200 -91\n"));
  // SHA-256 of the empty text.
  EXPECT_EQ(hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(RunRecord, MakesTextEveryDatabaseTakes) {
  const std::string replacement = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"Virtual Output", "Virtual Output"},
      {"Müller – 声卡 🎧", "Müller – 声卡 🎧"},
      {std::string("a\0b", 3), "a" + replacement + "b"},
      {"card \xff", "card " + replacement},
      {"cut \xE2\x82", "cut " + replacement + replacement},
      {"overlong \xC0\xAF", "overlong " + replacement + replacement},
      {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement},
      {"past U+10FFFF \xF4\x90\x80\x80", "past U+10FFFF " + replacement + replacement + replacement + replacement},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(store::ValidText(in), out) << in;
}

TEST(RunRecord, GivesEachRunANewIdAndAUtcTime) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = store::NewRunId();
    ASSERT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
  EXPECT_TRUE(std::regex_match(store::UtcNow(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
}

}  // namespace
}  // namespace brevanto::test
