// Reports read back from their JSON, and two compared: what a saved file
// gives back, what a truncated, hand-edited or hostile one is refused with,
// and the differences of figures (bounds among them) and curves.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "report/ReportCompare.h"
#include "report/ReportJson.h"
#include "report/ReportLimits.h"
#include "report/SavedReport.h"

namespace brevanto::test {
namespace {

using nlohmann::json;
using report::Channel;

report::Report SmallReport() {
  report::Report r;
  r.Figures = {{"thd_db", "THD at 1 kHz, -3 dBFS", Channel::Left, -96.25, "dB", report::Grade::VeryGood},
               {"level", "Level received at 1 kHz", Channel::Right, -3.0103, "dBFS"}};
  r.Curves = {{"response", "Frequency response", Channel::Left, "dB", {{20, -0.5}, {1000, 0}, {20000, NAN}}},
              {"step", "Step response", Channel::Right, "FS", {{-1, 0}, {0, 0.7}, {10, 0.1}}, "ms"}};
  return r;
}

TEST(SavedReport, ReadsBackWhatTheReportSaved) {
  report::ReportContext context{"Card \"A\"", "Mic <in>", "2026-12-15 14:30", {}, "mic.cal", 1.228, 80};
  const report::SavedReport saved = report::ParseSavedReport(report::ReportJson(SmallReport(), context));
  EXPECT_EQ(saved.Context.VolumePercent, 80);
  EXPECT_EQ(saved.Context.PlaybackDevice, "Card \"A\"");
  EXPECT_EQ(saved.Context.RecordingDevice, "Mic <in>");
  EXPECT_EQ(saved.Context.CalibrationFile, "mic.cal");
  EXPECT_EQ(saved.Context.FullScaleVolts, 1.228);
  EXPECT_EQ(saved.Rate, 44100);
  EXPECT_EQ(saved.Format, "s16");
  ASSERT_EQ(saved.Figures.size(), 2u);
  EXPECT_EQ(saved.Figures[0].Key(), "thd_db_left");
  EXPECT_EQ(saved.Figures[1].Value, -3.0103);
  EXPECT_EQ(saved.Figures[1].Unit, "dBFS");
  ASSERT_EQ(saved.Record.Curves.size(), 2u);
  EXPECT_EQ(saved.Record.Curves[0].Points.size(), 3u);
  EXPECT_TRUE(std::isnan(saved.Record.Curves[0].Points[2].Value)) << "a value saved as null";
  EXPECT_EQ(saved.Record.Curves[1].XUnit, "ms");
  EXPECT_EQ(saved.Record.Curves[1].Of, Channel::Right);
  EXPECT_EQ(saved.Record.Find("level", Channel::Right)->Value, -3.0103);
}

TEST(SavedReport, RefusesWhatIsNoReportSayingWhatAndWhere) {
  const std::string whole = report::ReportJson(SmallReport(), {"A", "B", "today"});
  const auto with = [](const std::string& figure) { return R"({"figures": [)" + figure + R"(], "curves": []})"; };
  const auto curve = [](const std::string& points) {
    return R"({"figures": [], "curves": [{"name": "response", "channel": "left", "points": )" + points + "}]}";
  };
  struct Case {
    std::string Text;
    std::string Message;
  };
  const Case cases[] = {
      {"", "not JSON: parse error at line 1, column 1"},
      {whole.substr(0, whole.size() / 2), "not JSON: parse error at line"},
      {"\xff\xfe{}", "not JSON"},
      {R"({"figures": [], "curves": [], "date": "\xc3\x28"})", "not JSON"},
      {std::string(100000, '[') + std::string(100000, ']'), "not a report: nested deeper than any report"},
      {"[1, 2]", "not a report: the JSON is no object"},
      {"{}", "not a report: no 'figures'"},
      {R"({"figures": {}, "curves": []})", "not a report: 'figures' is not a list"},
      {R"({"figures": []})", "not a report: no 'curves'"},
      {R"({"refusal": "Nothing comes back.", "figures": [], "curves": []})",
       "a refused report, with no figures: Nothing comes back."},
      {with("7"), "figures[0]: not an object"},
      {with(R"({"channel": "left", "value": 1})"), "figures[0]: 'name' is missing"},
      {with(R"({"name": "thd_db", "channel": "centre", "value": 1})"),
       "figures[0]: 'channel' is 'centre', not left or right"},
      {with(R"({"name": "thd_db", "channel": "left"})"), "figures[0]: 'value' is missing"},
      {with(R"({"name": "thd_db", "channel": "left", "value": "-96"})"),
       "figures[0]: 'value' is neither a number nor null"},
      {with(R"({"name": "thd_db", "channel": "left", "value": 1e999})"), "not JSON"},
      {with(R"({"name": "noise", "channel": "left", "value": null, "below": [1]})"),
       "figures[0]: 'below' is neither a number nor null"},
      {with(R"({"key": "noise_right", "name": "noise", "channel": "left", "value": 1})"),
       "figures[0]: 'key' is not its name and channel"},
      {with(R"({"name": "noise", "channel": "left", "value": 1}, {"name": "noise", "channel": "left", "value": 2})"),
       "figures[1]: a second figure noise_left"},
      {curve("7"), "curves[0]: 'points' is missing or not a list"},
      {curve("[[20, 1], [30]]"), "curves[0].points[1]: not a pair [x, value]"},
      {curve("[[20, 1], [null, 2]]"), "curves[0].points[1]: x is not a number"},
      {curve("[[20, 1], [20, 2]]"), "curves[0].points[1]: x does not rise"},
      {curve("[[20, \"1\"]]"), "curves[0].points[0]: the value is not a number"},
      {R"({"figures": [], "curves": [], "rate": -44100})", "'rate' is not above 0"},
      {R"({"figures": [], "curves": [], "format": 16})", "'format' is not a text"},
  };
  for (const Case& c : cases) {
    try {
      report::ParseSavedReport(c.Text);
      ADD_FAILURE() << "accepted: " << c.Text.substr(0, 80);
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(c.Message, 0), 0u) << message;
      EXPECT_LT(message.size(), 300u) << message;
    }
  }
}

TEST(SavedReport, SaysWhyAFileCanNotBeRead) {
  for (const char* path : {"/nonexistent/a.json", "/"}) {
    EXPECT_THROW(report::ReadSavedReport(path), std::invalid_argument) << path;
  }
}

report::SavedReport Saved(const std::string& figures, const std::string& curves, const std::string& more = "") {
  return report::ParseSavedReport(R"({"playback_device": "Out", "recording_device": "In", "figures": [)" + figures +
                                  R"(], "curves": [)" + curves + "]" + more + "}");
}

std::string Figure(const char* name, const char* value, const char* below = nullptr, const char* bound = "below") {
  return std::string(R"({"name": ")") + name + R"(", "channel": "left", "unit": "dB", "value": )" + value +
         (below ? std::string(R"(, ")") + bound + R"(": )" + below : "") + "}";
}

TEST(Compare, GivesEachFigureBothHoldAsBMinusAAndBoundsAsBounds) {
  const report::SavedReport a =
      Saved(Figure("level", "-3") + "," + Figure("noise", "null", "-150") + "," + Figure("thd_db", "-96") + "," +
                Figure("crosstalk_1khz", "null", "-160") + "," + Figure("latency", "5") + "," +
                Figure("dynamic_range", "120") + "," + Figure("dr_b", "null", "150", "above"),
            "");
  const report::SavedReport b =
      Saved(Figure("level", "-9.5") + "," + Figure("noise", "-140") + "," + Figure("thd_db", "null", "-120") + "," +
                Figure("crosstalk_1khz", "null", "-150") + "," + Figure("dynamic_range", "null", "150", "above") + "," +
                Figure("dr_b", "140"),
            "");
  const report::Comparison c = report::Compare(a, b);
  EXPECT_EQ(report::ComparisonText(c),
            "level_left -3 -9.5 -6.5 dB\n"
            "noise_left <-150 -140 >10 dB\n"
            "thd_db_left -96 <-120 <-24 dB\n"
            "crosstalk_1khz_left <-160 <-150 ? dB\n"
            "dynamic_range_left 120 >150 >30 dB\n"
            "dr_b_left >150 140 <-10 dB\n");
  const json j = report::ComparisonJson(c);
  EXPECT_EQ(j["figures"][0], json::parse(R"({"key": "level_left", "a": -3, "b": -9.5, "delta": -6.5, "unit": "dB"})"));
  EXPECT_EQ(j["figures"][1], json::parse(R"({"key": "noise_left", "a": null, "a_below": -150, "b": -140, "delta": null,
                            "delta_above": 10, "unit": "dB"})"));
  EXPECT_EQ(j["figures"][2]["delta_below"], -24);
  EXPECT_EQ(j["warnings"], json::array());
  // Only a difference that is a number can be held to limits.
  const report::Report differences = report::DifferenceReport(c);
  ASSERT_EQ(differences.Figures.size(), 1u);
  EXPECT_EQ(report::OutsideLimits(differences, report::ParseLimits("level -7 -6\nnoise -20 20\n")),
            std::vector<std::string>{"noise missing (limits -20 to 20)"});
}

TEST(Compare, GivesCurvesOnAsFrequenciesWithBInterpolatedAndPhaseWrapped) {
  const report::SavedReport a = Saved(
      "",
      R"({"name": "response", "channel": "left", "unit": "dB", "points": [[10, 0], [100, 1], [1000, 2], [40000, 3]]},
             {"name": "phase", "channel": "right", "unit": "deg", "points": [[100, 170], [1000, -175]]},
             {"name": "step", "channel": "left", "unit": "FS", "x_unit": "ms", "points": [[0, 0], [1, 0.5]]},
             {"name": "thd", "channel": "left", "unit": "dB", "points": [[100, -90]]})");
  const report::SavedReport b =
      Saved("", R"({"name": "response", "channel": "left", "unit": "dB", "points": [[50, 0], [200, 6], [2000, 12]]},
             {"name": "phase", "channel": "right", "unit": "deg", "points": [[100, -170], [1000, 175]]},
             {"name": "step", "channel": "left", "unit": "FS", "x_unit": "ms", "points": [[0, 1], [2, 0]]},
             {"name": "thd", "channel": "left", "unit": "%", "points": [[100, 1]]})");
  const report::Comparison c = report::Compare(a, b);
  ASSERT_EQ(c.Curves.size(), 3u);
  // Log-frequency interpolation: 100 Hz lies halfway from 50 to 200 Hz, 1000
  // Hz at log(5)/log(10) of the way from 200 to 2000 Hz. A's 10 and 40000 Hz
  // lie outside B's points and are left out.
  const std::vector<report::CurvePoint>& response = c.Curves[0].Points;
  ASSERT_EQ(response.size(), 2u);
  EXPECT_NEAR(response[0].Value, 3 - 1, 1e-9);
  EXPECT_NEAR(response[1].Value, 6 + 6 * std::log10(5.0) - 2, 1e-9);
  EXPECT_NEAR(c.Curves[1].Points[0].Value, 20, 1e-9);
  EXPECT_NEAR(c.Curves[1].Points[1].Value, -10, 1e-9);
  // Time curves interpolate in time.
  EXPECT_NEAR(c.Curves[2].Points[1].Value, 0.5 - 0.5, 1e-9);
  EXPECT_EQ(c.Warnings, std::vector<std::string>{"The curve thd left is in other units in B: not compared"});
}

TEST(Compare, WarnsWhenTheReportsWereNotMeasuredAlike) {
  const report::SavedReport a = Saved("", "");
  const report::SavedReport b = report::ParseSavedReport(
      R"({"playback_device": "Out", "recording_device": "USB mic", "rate": 96000, "format": "s24",
          "calibration_file": "mic.cal", "full_scale_volts": 1.5, "figures": [], "curves": []})");
  EXPECT_EQ(report::Compare(a, b).Warnings, (std::vector<std::string>{
                                                "The recording devices differ: A \"In\", B \"USB mic\"",
                                                "The rates differ: A 44100 Hz, B 96000 Hz",
                                                "The formats differ: A s16, B s24",
                                                "The calibration files differ: A none, B \"mic.cal\"",
                                                "The full-scale voltages differ: A none, B 1.5 V",
                                            }));
  EXPECT_TRUE(report::Compare(a, a).Warnings.empty());
  // Volumes are compared where both reports state one.
  const report::SavedReport loud = Saved("", "", R"(, "volume_percent": 100)");
  const report::SavedReport quiet = Saved("", "", R"(, "volume_percent": 50)");
  EXPECT_EQ(report::Compare(loud, quiet).Warnings,
            std::vector<std::string>{"The playback volumes differ: A 100 %, B 50 %"});
  EXPECT_TRUE(report::Compare(a, quiet).Warnings.empty());
}

}  // namespace
}  // namespace brevanto::test
