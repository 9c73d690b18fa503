// brevanto compare on reports made here: two --fast reports through cables
// of known difference, the page and the gate on the differences, and the
// files refused before anything is written.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "LoopTruth.h"
#include "ReportCommandSupport.h"
#include "ReportFixture.h"
#include "report/ReportPlots.h"

namespace brevanto::test {
namespace {

using nlohmann::json;

// The suite makes its two reports once, in one shared temporary folder, so every test compares the
// same pair. Each report is made with the virtual cable set to that model through
// BREVANTO_VIRTUAL.
class CompareCommand : public ::testing::Test {
 protected:
  // A through the default cable, B through one 6 dB quieter with a higher
  // low corner.
  static void SetUpTestSuite() {
    // dir_ lives from SetUpTestSuite until TearDownTestSuite, so File paths are only good between
    // the two.
    dir_ = new TempDir;
    for (const auto& [name, model] : {std::pair{"a.json", A()}, std::pair{"b.json", B()}}) {
      // Declared inside the loop, so each report is made under its own model's setting.
      const ScopedEnv cable("BREVANTO_VIRTUAL", VirtualSetting(model));
      const CliResult r = RunCli({"report", "--fast", "--json-file", *dir_ / name});
      ASSERT_EQ(r.Status, 0) << r.Err;
    }
  }
  static void TearDownTestSuite() { delete dir_; }
  static LoopModel A() { return DefaultCable(); }
  static LoopModel B() {
    LoopModel m = DefaultCable();
    // The comma runs both changes: B is 6 dB lower, and its high-pass corner moves to 60 Hz, so
    // levels differ by -6 and the response differs mostly at low frequencies.
    m.GainDb -= 6, m.HighPassHz = 60;
    return m;
  }
  static std::string File(const char* name) { return *dir_ / name; }
  static TempDir* dir_;
};

TempDir* CompareCommand::dir_ = nullptr;

TEST_F(CompareCommand, GivesTheCablesKnownDifferences) {
  const CliResult r = RunCli({"compare", File("a.json"), File("b.json"), "--json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  // Figures are indexed by their "key" so the checks below go by name; a repeated key would keep
  // only the last one.
  const json j = json::parse(r.Out);
  std::map<std::string, json> figures;
  for (const json& f : j["figures"]) figures[f["key"]] = f;
  for (const char* key : {"level_left", "level_right"}) {
    EXPECT_NEAR(figures.at(key)["delta"].get<double>(), -6, 0.05) << key;
    // b minus a must equal delta to 1e-9, so delta is B relative to A and not the other way round.
    EXPECT_NEAR(figures.at(key)["b"].get<double>() - figures.at(key)["a"].get<double>(),
                figures.at(key)["delta"].get<double>(), 1e-9);
  }
  // The response against 1 kHz differs by the corners' difference alone.
  const auto truth = [](const LoopModel& m, double hz) { return CableDb(m, hz) - CableDb(m, 1000); };
  // This fails the test if no response point in range was compared, so an empty or renamed curve
  // list cannot pass unnoticed.
  bool checked = false;
  for (const json& c : j["curves"]) {
    if (c["name"] != "response") continue;
    for (const auto& p : c["points"]) {
      const double hz = p[0];
      if (hz < 40 || hz > 15000) continue;
      // Each truth is relative to its own model's 1 kHz, so the 6 dB gain cancels and only the
      // corners remain. At 1000 Hz both truths are 0, so the expected value there is 0.
      EXPECT_NEAR(p[1].get<double>(), truth(B(), hz) - truth(A(), hz), 0.05) << c["channel"] << " " << hz << " Hz";
      checked = true;
    }
  }
  EXPECT_TRUE(checked);
  // The warnings must be an empty array, not absent or null.
  EXPECT_EQ(j["warnings"], json::array());

  const CliResult text = RunCli({"compare", File("a.json"), File("b.json")});
  ASSERT_EQ(text.Status, 0) << text.Err;
  // The text form must list as many figures as the JSON form does.
  EXPECT_EQ(Figures(text.Out).size(), j["figures"].size());
  EXPECT_NE(text.Out.find("\nlevel_right -6"), std::string::npos) << text.Out;
}

// The level band -6.2..-5.8 and the response band above 1 kHz both pass. response_left from 20 Hz
// fails because B's higher corner drops the response there, so the status is 3 and only that curve
// is named.
TEST_F(CompareCommand, WritesBothReportsOverEachOtherAndGatesOnTheDifferences) {
  const TempDir dir;
  WriteFile(dir / "limits.txt",
            "level -6.2 -5.8\n"
            "curve response 1000 15000 -0.1 0.1\n"
            "curve response_left 20 1000 -0.1 0.1\n");
  const CliResult r =
      RunCli({"compare", File("a.json"), File("b.json"), "--html", dir / "cmp.html", "--limits", dir / "limits.txt"});
  EXPECT_EQ(r.Status, 3) << r.Err;
  EXPECT_NE(r.Err.find("outside limits: response_left at 20 Hz is "), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("level"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("response_right"), std::string::npos) << r.Err;
  const std::string html = ReadFile(dir / "cmp.html");
  EXPECT_NE(html.find("<td>a.json</td>"), std::string::npos);
  EXPECT_NE(html.find("<code>level_left</code>"), std::string::npos);
  size_t plots = 0;
  // Each embedded PNG counts once; ++at restarts the search just past the last match. The count
  // must equal the plots ReportPlots lists.
  for (size_t at = 0; (at = html.find("data:image/png;base64,", at)) != std::string::npos; ++at) ++plots;
  EXPECT_EQ(plots, report::ReportPlots().size());
}

TEST_F(CompareCommand, RefusesWhatIsNoPairOfReportsWithStatusTwo) {
  const TempDir dir;
  const std::string whole = ReadFile(File("a.json"));
  // Half a real report breaks partway through parsing, and the message names side B and the parse
  // position.
  WriteFile(dir / "half.json", whole.substr(0, whole.size() / 2));
  WriteFile(dir / "list.json", "[]");
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const Case cases[] = {
      {{"compare", File("a.json")}, "give the two reports to compare"},
      {{"compare", File("a.json"), File("b.json"), File("b.json")}, "unexpected argument"},
      {{"compare", File("a.json"), dir / "half.json"}, "B '" + dir / "half.json" + "': not JSON: parse error at line"},
      {{"compare", dir / "list.json", File("a.json")}, "A '" + dir / "list.json" + "': not a report"},
      {{"compare", dir / "none.json", File("a.json")}, "can not read the file"},
      {{"compare", dir.Path(), File("a.json")}, "a folder, not a file"},
      {{"compare", File("a.json"), File("b.json"), "--limits", dir / "none.txt"}, "--limits"},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli(c.Args);
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    // Each refusal leaves standard output empty.
    EXPECT_EQ(r.Out, "");
  }
}

}  // namespace
}  // namespace brevanto::test
