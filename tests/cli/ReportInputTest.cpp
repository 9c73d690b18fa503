// The report's measuring input and its exports on the virtual devices:
// phase and group delay against a cable's own filters, a calibration file
// and a full-scale voltage of known values, masks a cable breaks or keeps,
// the curves as CSV, and the files and values refused before measuring.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "ReportCommandSupport.h"
#include "ReportFixture.h"
#include "report/CalibrationFile.h"
#include "report/ReportStimulus.h"

namespace brevanto::test {
namespace {

using nlohmann::json;
using report::ReportRate;
constexpr double Pi = std::numbers::pi;

// The points of the curve `name` of `channel` in a report's JSON.
std::vector<std::pair<double, double>> CurvePoints(const json& report, const std::string& name,
                                                   const std::string& channel) {
  for (const json& c : report["curves"]) {
    if (c["name"] == name && c["channel"] == channel) return c["points"].get<std::vector<std::pair<double, double>>>();
  }
  ADD_FAILURE() << "no curve " << name << " " << channel;
  return {};
}

double Interpolated(const std::vector<std::pair<double, double>>& points, double x) {
  for (size_t i = 1; i < points.size(); ++i) {
    const auto [x0, y0] = points[i - 1];
    const auto [x1, y1] = points[i];
    if (x >= x0 && x <= x1) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  }
  ADD_FAILURE() << "no point around " << x;
  return 0;
}

json ReportJson(const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"report", "--fast", "--json"};
  args.insert(args.end(), extra.begin(), extra.end());
  const CliResult r = RunCli(args);
  EXPECT_EQ(r.Status, 0) << r.Err;
  return r.Status == 0 ? json::parse(r.Out) : json::object();
}

// An RBJ section's response at `hz`, from its coefficients.
std::complex<double> Rbj(bool highPass, double cornerHz, double hz) {
  const double w0 = 2 * Pi * cornerHz / ReportRate, cosine = std::cos(w0), alpha = std::sin(w0) / std::sqrt(2.0);
  const double b1 = highPass ? -(1 + cosine) : 1 - cosine;
  const std::complex<double> z = std::polar(1.0, -2 * Pi * hz / ReportRate);
  return (std::abs(b1) / 2 + b1 * z + std::abs(b1) / 2 * z * z) / ((1 + alpha) - 2 * cosine * z + (1 - alpha) * z * z);
}

TEST(ReportInput, PhaseAndGroupDelayOfACableTheAnalysisNeverSaw) {
  LoopModel m = DefaultCable();
  m.LatencyMs = 11.3, m.HighPassHz = 35, m.LowPassHz = 14000;
  const ScopedEnv cable("BREVANTO_VIRTUAL", VirtualSetting(m));
  const json r = ReportJson();
  const auto truth = [&m](double hz) { return Rbj(true, m.HighPassHz, hz) * Rbj(false, m.LowPassHz, hz); };
  for (const char* side : {"left", "right"}) {
    for (double hz : {40.0, 300.0, 3000.0, 10000.0, 16000.0}) {
      const double degrees = std::arg(truth(hz)) * 180 / Pi;
      EXPECT_NEAR(std::remainder(Interpolated(CurvePoints(r, "phase", side), hz) - degrees, 360), 0, 3)
          << side << " " << hz << " Hz";
    }
    const double d = 0.01;
    const double delayMs = -std::arg(truth(1000 + d) * std::conj(truth(1000 - d))) / (2 * Pi * 2 * d) * 1000;
    EXPECT_NEAR(Interpolated(CurvePoints(r, "group_delay", side), 1000), delayMs, 0.02) << side;
  }
}

TEST(ReportInput, ACalibrationFilesValueMovesTheResponseThereByThatMuch) {
  const TempDir dir;
  // Points on the response curve's own frequencies, so each is read as
  // written; the sensitivity moves no response.
  const double values[] = {1.5, -2.25, 0.5, 3, -0.75};
  const int steps[] = {24, 80, 140, 200, 236};
  std::string text = "\"Sens Factor =-1.2dB, SERNO: 1\"\n* made for the test\n";
  for (size_t i = 0; i < std::size(values); ++i) {
    text += report::FigureNumber(20 * std::exp2(steps[i] / 24.0), 17) + "\t" + report::FigureNumber(values[i]) + "\n";
  }
  WriteFile(dir / "mic.cal", text);
  const json r = ReportJson({"--cal", dir / "mic.cal"});
  EXPECT_EQ(r["calibration_file"], "mic.cal");
  for (const char* side : {"left", "right"}) {
    const auto raw = CurvePoints(r, "response_raw", side), calibrated = CurvePoints(r, "response", side);
    ASSERT_EQ(raw.size(), calibrated.size());
    for (size_t i = 0; i < std::size(values); ++i) {
      const auto k = static_cast<size_t>(steps[i]);
      EXPECT_NEAR(raw[k].second - calibrated[k].second, values[i], 0.05) << side << " " << raw[k].first << " Hz";
    }
  }
}

TEST(ReportInput, FullScaleVoltsGiveLevelsInDbuAndDbv) {
  const CliResult r = RunCli({"report", "--fast", "--full-scale", "2.45"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto figures = Figures(r.Out);
  for (const char* side : {"_left", "_right"}) {
    const std::string s = side;
    EXPECT_NEAR(figures.at("level_dbu" + s), figures.at("level" + s) + 20 * std::log10(2.45 / 0.7746), 0.02);
    EXPECT_NEAR(figures.at("level_dbv" + s), figures.at("level" + s) + 20 * std::log10(2.45), 0.02);
    EXPECT_NEAR(figures.at("noise_dbu" + s), figures.at("noise" + s) + 20 * std::log10(2.45 / 0.7746), 0.02);
    EXPECT_NEAR(figures.at("noise_dbv" + s), figures.at("noise" + s) + 20 * std::log10(2.45), 0.02);
  }
}

TEST(ReportInput, AMaskTheCableBreaksGivesStatusThreeAndOneAFlatCableKeepsZero) {
  const TempDir dir;
  WriteFile(dir / "mask.txt",
            "# the manual's example: flat within 1 dB over the band\n"
            "curve response 20 20000 -1 1\n"
            "curve phase 100 10000 -30 30\n");
  const CliResult broken = RunCli({"report", "--fast", "--limits", dir / "mask.txt"});
  EXPECT_EQ(broken.Status, 3) << broken.Err;
  // The default cable is 3 dB down at its 20 Hz corner.
  EXPECT_NE(broken.Err.find("outside limits: response_left at 20 Hz is -3."), std::string::npos) << broken.Err;
  EXPECT_NE(broken.Err.find("(mask 20 to 20000 Hz: -1 to 1 dB)"), std::string::npos) << broken.Err;
  EXPECT_NE(broken.Err.find("outside limits: response_right at 20 Hz"), std::string::npos) << broken.Err;

  LoopModel flat = DefaultCable();
  flat.HighPassHz = 0, flat.LowPassHz = 0;
  const ScopedEnv cable("BREVANTO_VIRTUAL", VirtualSetting(flat));
  const CliResult kept = RunCli({"report", "--fast", "--limits", dir / "mask.txt"});
  EXPECT_EQ(kept.Status, 0) << kept.Err;
  EXPECT_EQ(kept.Err.find("outside limits"), std::string::npos) << kept.Err;
}

TEST(ReportInput, CsvHoldsEveryCurveInLongForm) {
  const TempDir dir;
  const CliResult r = RunCli({"report", "--fast", "--csv", dir / "curves.csv"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string csv = ReadFile(dir / "curves.csv");
  ASSERT_EQ(csv.rfind("curve,channel,x,value\n", 0), 0u);
  std::map<std::string, int> rows;
  std::istringstream lines(csv.substr(csv.find('\n') + 1));
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(std::count(line.begin(), line.end(), ','), 3) << line;
    rows[line.substr(0, line.find(',', line.find(',') + 1))]++;
  }
  EXPECT_GE(rows["response,left"], 100);
  EXPECT_GE(rows["response,right"], 100);
  EXPECT_EQ(rows["impulse,left"], rows["step,left"]);
  EXPECT_EQ(rows.size(), 20u);
}

TEST(ReportInput, RefusesWhatItCanNotUseBeforeMeasuringWithStatusTwo) {
  const TempDir dir;
  WriteFile(dir / "bad.cal", "20 0\n1000 zero\n");
  WriteFile(dir / "backwards.cal", "1000 0\n20 1\n");
  WriteFile(dir / "one.cal", "* one point\n1000 0\n");
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const Case cases[] = {
      {{"--cal", dir / "bad.cal"}, "--cal '" + dir / "bad.cal" + "': line 2: 'zero' is not a number"},
      {{"--cal", dir / "backwards.cal"}, "line 2: frequencies out of order: 20 Hz after 1000 Hz"},
      {{"--cal", dir / "one.cal"}, "holds 1 point(s)"},
      {{"--cal", dir / "missing.cal"}, "can not read the file"},
      {{"--cal", dir.Path()}, "a folder, not a file"},
      {{"--limits", dir.Path()}, "a folder, not a file"},
      {{"--full-scale", "0"}, "--full-scale '0': must be above 0 and at most 1000 V"},
      {{"--full-scale", "1.2V"}, "--full-scale '1.2V': not a number"},
      {{"--csv", "-", "--json"}, "--csv - and --json both print on standard output"},
      {{"--csv", "-", "--json", "-"}, "--csv - and --json both print on standard output"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"report", "--fast"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.Status, 2) << c.Args[0] << " " << c.Args[1];
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
}

TEST(SweepInput, TheCalibrationIsTakenOutOfEveryPoint) {
  const TempDir dir;
  WriteFile(dir / "chain.cal", "100 6\n10000 -6\n");
  const CliResult plain = RunCli({"sweep", "--fast", "--json"});
  const CliResult calibrated = RunCli({"sweep", "--fast", "--json", "--cal", dir / "chain.cal"});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  ASSERT_EQ(calibrated.Status, 0) << calibrated.Err;
  const json a = json::parse(plain.Out), b = json::parse(calibrated.Out);
  ASSERT_EQ(a["left"].size(), b["left"].size());
  const auto chain = report::ParseCalibration("100 6\n10000 -6\n");
  for (size_t i = 1; i < a["left"].size(); i += 20) {
    const double hz = a["left"][i]["hz"];
    for (const char* side : {"left", "right"}) {
      EXPECT_NEAR(a[side][i]["db"].get<double>() - b[side][i]["db"].get<double>(), chain.DbAt(hz), 0.01) << hz;
    }
  }
}

}  // namespace
}  // namespace brevanto::test
