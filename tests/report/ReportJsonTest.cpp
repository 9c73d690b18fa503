// The report as JSON, made without Qt: a table of small reports, each read
// back as JSON and checked for the keys, values and texts it must hold.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "report/ReportJson.h"

namespace brevanto::test {
namespace {

using nlohmann::json;
using report::Channel;

report::Figure Thd(Channel c, double value) {
  return {"thd_db", "THD at 1 kHz, -3 dBFS", c, value, "dB", report::Grade::VeryGood};
}

TEST(ReportJson, EachReportReadsBackWithItsKeysValuesAndTexts) {
  struct Case {
    std::string Name;
    report::Report Report;
    report::ReportContext Context;
    std::function<void(const json&)> Check;
  };
  report::Report refused;
  refused.Refusal = "Nothing comes back: is the output connected to the input?";
  report::Report whole;
  whole.Figures = {Thd(Channel::Left, -96.25), Thd(Channel::Right, -3.0103)};
  whole.Warnings = {{report::WarningKind::Clipping, Channel::Right, "The right input clips at \"0 dBFS\"."},
                    {report::WarningKind::ChannelsSwapped, std::nullopt, "The channels are crossed."}};
  report::Figure glitched = Thd(Channel::Left, std::numeric_limits<double>::quiet_NaN());
  glitched.Name = "thdn_db";
  glitched.Rating = report::Grade::None;
  glitched.Invalid = "glitch at 9.60 s";
  whole.Figures.push_back(glitched);
  report::Figure bounded{"noise", "Noise level, A-weighted", Channel::Left, -150, "dBFS(A)", report::Grade::Excellent};
  bounded.Below = -150;
  whole.Figures.push_back(bounded);
  whole.Measured = {96000, 24};
  whole.Glitches = {{Channel::Left, 4.5}};
  whole.Curves = {{"response", "Frequency response", Channel::Left, "dB", {{20, -0.5}, {1000, 0}, {20000, -1.25}}}};
  report::Report odd;
  odd.Figures = {Thd(Channel::Left, std::numeric_limits<double>::quiet_NaN()),
                 Thd(Channel::Right, -std::numeric_limits<double>::infinity())};

  const Case cases[] = {
      {"Refused",
       refused,
       {"Virtual Output", "Virtual Loopback", "2026-12-15 14:30"},
       [](const json& j) {
         EXPECT_EQ(j["refusal"], "Nothing comes back: is the output connected to the input?");
         EXPECT_EQ(j["figures"], json::array());
         EXPECT_EQ(j["curves"], json::array());
         EXPECT_EQ(j["date"], "2026-12-15 14:30");
       }},
      {"Whole",
       whole,
       {"Card \"A\" \\ out", "Card <B>\tin", "2026-12-15 14:30"},
       [](const json& j) {
         EXPECT_FALSE(j.contains("refusal"));
         EXPECT_EQ(j["playback_device"], "Card \"A\" \\ out");
         EXPECT_EQ(j["recording_device"], "Card <B>\tin");
         EXPECT_EQ(j["rate"], 96000);
         EXPECT_EQ(j["format"], "s24");
         ASSERT_EQ(j["figures"].size(), 4u);
         EXPECT_EQ(j["figures"][0], json({{"key", "thd_db_left"},
                                          {"name", "thd_db"},
                                          {"channel", "left"},
                                          {"caption", "THD at 1 kHz, -3 dBFS"},
                                          {"value", -96.25},
                                          {"unit", "dB"},
                                          {"grade", "very good"}}));
         EXPECT_EQ(j["figures"][1]["value"], -3.0103);
         // A figure that is no measurement says why beside its null value;
         // a measured one has no such key.
         EXPECT_EQ(j["figures"][2]["value"], nullptr);
         EXPECT_EQ(j["figures"][2]["invalid"], "glitch at 9.60 s");
         EXPECT_EQ(j["figures"][2]["grade"], "");
         EXPECT_FALSE(j["figures"][0].contains("invalid"));
         // One below what the format resolves gives the bound instead.
         EXPECT_EQ(j["figures"][3]["value"], nullptr);
         EXPECT_EQ(j["figures"][3]["below"], -150);
         EXPECT_FALSE(j["figures"][0].contains("below"));
         // Each warning by its code, its channel null when it is about both.
         EXPECT_EQ(j["warnings"], json::parse(R"([
           {"code":"clipping","channel":"right","text":"The right input clips at \"0 dBFS\"."},
           {"code":"channels_swapped","channel":null,"text":"The channels are crossed."}])"));
         EXPECT_EQ(j["glitches"], json::parse(R"([{"channel":"left","seconds":4.5}])"));
         EXPECT_EQ(j["curves"][0]["points"], json::parse("[[20,-0.5],[1000,0],[20000,-1.25]]"));
         EXPECT_EQ(j["curves"][0]["caption"], "Frequency response");
       }},
      // A value that is no number is null, and a name that is not UTF-8
      // keeps its readable part: neither costs the file.
      {"NotFiniteAndNotUtf8",
       odd,
       {"Karte \xff\xfe", "", ""},
       [](const json& j) {
         EXPECT_TRUE(j["figures"][0]["value"].is_null());
         EXPECT_TRUE(j["figures"][1]["value"].is_null());
         EXPECT_EQ(j["rate"], 44100);
         EXPECT_EQ(j["format"], "s16");
         EXPECT_EQ(j["playback_device"], "Karte \xEF\xBF\xBD\xEF\xBF\xBD");
         EXPECT_EQ(j["warnings"], json::array());
         EXPECT_EQ(j["glitches"], json::array());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = report::ReportJson(c.Report, c.Context);
    const json j = json::parse(file);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["program"], "Brevanto");
    EXPECT_EQ(j["version"], BREVANTO_VERSION);
    // Scripts and people read the keys in this order; the file is indented
    // and ends with a newline, as the files saved so far are.
    std::vector<std::string> keys;
    const nlohmann::ordered_json inOrder = nlohmann::ordered_json::parse(file);
    for (const auto& item : inOrder.items()) keys.push_back(item.key());
    std::vector<std::string> expected = {"program",          "version", "date",   "playback_device",
                                         "recording_device", "rate",    "format", "serial",
                                         "operator",         "lot",     "station"};
    if (c.Report.Refusal) expected.push_back("refusal");
    expected.insert(expected.end(),
                    {"buffer_frames", "period_frames", "streams", "figures", "warnings", "glitches", "curves"});
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(file.substr(0, 3), "{\n ");
    EXPECT_EQ(file.back(), '\n');
    c.Check(j);
  }
}

TEST(ReportJson, TheFileLiesBesideThePageAndIsDatedToTheMinute) {
  EXPECT_EQ(report::JsonPathBeside("/tmp/card.html"), "/tmp/card.json");
  EXPECT_EQ(report::JsonPathBeside("/tmp/card"), "/tmp/card.json");
  EXPECT_EQ(report::JsonPathBeside("/tmp/v1.2/card.htm"), "/tmp/v1.2/card.json");
  EXPECT_EQ(report::JsonPathBeside("/tmp/card.json"), "/tmp/card.json.json");  // never over the page
  EXPECT_TRUE(std::regex_match(report::ReportDate(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)")))
      << report::ReportDate();
}

}  // namespace
}  // namespace brevanto::test
