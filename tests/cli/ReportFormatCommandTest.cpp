// The report at a chosen rate, format and channel pairs, end to end on the
// virtual devices: streams of its own at that format, the cable computed at
// its rate, and figures that follow the cable down to a 24-bit floor (and
// stop at a 16-bit one); what the devices do not take is a usage error
// naming what they do.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "ReportCommandSupport.h"

namespace brevanto::test {
namespace {

// A cable at 96 kHz with a 2nd harmonic at -100 dB of full scale and a
// low-pass corner at 25 kHz, its noise set per case.
std::string Cable(double noiseDb) {
  return "latency_ms=3,gain_db=-1,hp_hz=10,lp_hz=25000,h2_db=-100,noise_db=" + std::to_string(noiseDb);
}

struct Outcome {
  std::map<std::string, double> Figures;
  nlohmann::json Json;
};

Outcome ReportAt(const std::string& cable, const std::vector<std::string>& options) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", cable);
  const TempDir dir;
  std::vector<std::string> args = {"report", "--fast", "--json-file", dir / "r.json"};
  args.insert(args.end(), options.begin(), options.end());
  const CliResult r = RunCli(args);
  EXPECT_EQ(r.Status, 0) << r.Err;
  return {Figures(r.Out), nlohmann::json::parse(ReadFile(dir / "r.json"))};
}

// The response curve's value at `hz`, between its two nearest points.
double ResponseAt(const nlohmann::json& report, double hz) {
  for (const auto& c : report["curves"]) {
    if (c["name"] != "response" || c["channel"] != "left") continue;
    const auto& p = c["points"];
    for (size_t i = 1; i < p.size(); ++i) {
      const double a = p[i - 1][0], b = p[i][0];
      if (b < hz) continue;
      const double t = std::log(hz / a) / std::log(b / a);
      return static_cast<double>(p[i - 1][1]) + t * (static_cast<double>(p[i][1]) - static_cast<double>(p[i - 1][1]));
    }
  }
  return std::nan("");
}

double ResponseTop(const nlohmann::json& report) {
  for (const auto& c : report["curves"]) {
    if (c["name"] == "response" && c["channel"] == "left") return c["points"].back()[0];
  }
  return 0;
}

TEST(ReportAtFormat, At96k24BitTheFiguresFollowTheCableDownToA24BitFloor) {
  const std::vector<std::string> at96k24 = {"--rate", "96000", "--format", "s24"};
  const Outcome middle = ReportAt(Cable(-112), at96k24);
  const Outcome quiet = ReportAt(Cable(-124), at96k24);
  EXPECT_EQ(quiet.Json["rate"], 96000);
  EXPECT_EQ(quiet.Json["format"], "s24");
  // Noise one for one: 12 dB quieter reads 12 dB lower.
  EXPECT_NEAR(middle.Figures.at("noise_left") - quiet.Figures.at("noise_left"), 12, 0.7);
  EXPECT_NEAR(middle.Figures.at("noise_unweighted_right") - quiet.Figures.at("noise_unweighted_right"), 12, 0.7);
  EXPECT_GE(quiet.Figures.at("dynamic_range_left"), 115);
  // The 2nd harmonic of the -3 dBFS tone: -100 dB of full scale, 3 dB less
  // against the tone (the low-pass is flat at 1 and 2 kHz).
  EXPECT_NEAR(quiet.Figures.at("thd_db_left"), -103, 2.5);
  // The response past the audio band, with the cable's 2nd-order corner.
  EXPECT_GE(ResponseTop(quiet.Json), 38000);
  EXPECT_NEAR(ResponseAt(quiet.Json, 25000) - ResponseAt(quiet.Json, 1000), -3.01, 0.5);
}

TEST(ReportAtFormat, TheSameQuietCableAt16BitsShowsTheFormatsFloor) {
  const Outcome r = ReportAt(Cable(-124), {"--rate", "96000", "--format", "s16"});
  EXPECT_EQ(r.Json["format"], "s16");
  EXPECT_LE(r.Figures.at("dynamic_range_left"), 100);
}

TEST(ReportAtFormat, PlaysAndRecordsTheChosenChannelPairs) {
  // Output 3,4 into input 3,4 of a 4-channel cable, at 48 kHz float.
  const Outcome r = ReportAt("channels=4,latency_ms=3,gain_db=-1,noise_db=-120",
                             {"--rate", "48000", "--format", "f32", "--out-channels", "3,4", "--in-channels", "3,4"});
  EXPECT_NEAR(r.Figures.at("level_left"), -4, 0.05);
  EXPECT_EQ(r.Json["format"], "f32");
  // Input 1,2 hears nothing of output 3,4.
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "channels=4");
  const CliResult silent = RunCli({"report", "--fast", "--rate", "48000", "--out-channels", "3,4"});
  EXPECT_EQ(silent.Status, 1) << silent.Err;
}

// The room microphone at a format: each loudspeaker's sound arrives after
// the room's latency and its own distance, and the 1 kHz tone both play
// meets itself at the microphone with the two paths' phase between them.
TEST(ReportAtFormat, TheRoomMicrophoneHearsEachLoudspeakerAfterItsDistance) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "latency_ms=5,speakers_m=2,mic_cm=10,room_c=343,noise_db=-120");
  const TempDir dir;
  const CliResult r = RunCli({"report", "--fast", "--recording", "room mic", "--rate", "96000", "--format", "s24",
                              "--json-file", dir / "r.json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<std::string, double> f = Figures(r.Out);
  const nlohmann::json j = nlohmann::json::parse(ReadFile(dir / "r.json"));
  EXPECT_EQ(j["rate"], 96000);
  EXPECT_EQ(j["format"], "s24");
  // Left loudspeaker 1.1 m away, right 0.9 m; each delay to the frame.
  const double left = std::round((5 + 1100 / 343.0) * 96) / 96, right = std::round((5 + 900 / 343.0) * 96) / 96;
  EXPECT_NEAR(f.at("latency_left"), left, 0.02);
  EXPECT_NEAR(f.at("latency_right"), right, 0.02);
  // -3 dB at the midpoint, falling with distance; the -3 dBFS tones sum
  // with the phase of their delays' difference.
  const double gainLeft = std::pow(10, -3 / 20.0) / 1.1, gainRight = std::pow(10, -3 / 20.0) / 0.9;
  const double phase = 2 * std::numbers::pi * (left - right);
  const double sum =
      std::sqrt(gainLeft * gainLeft + gainRight * gainRight + 2 * gainLeft * gainRight * std::cos(phase));
  EXPECT_NEAR(f.at("level_left"), -3 + 20 * std::log10(sum), 0.1);
  EXPECT_NEAR(f.at("level_right"), f.at("level_left"), 0.01);
}

TEST(ReportAtFormat, WhatTheDevicesDoNotTakeIsAUsageErrorNamingWhatTheyDo) {
  struct Case {
    std::vector<std::string> Options;
    const char* Says;
  };
  for (const Case& c : {
           Case{{"--in-channels", "3,4"}, "channels 3,4: Virtual Loopback has 2 channels"},
           Case{{"--out-channels", "2,5"}, "channels 2,5: Virtual Output has 2 channels"},
           Case{{"--rate", "50000"}, "takes 8000, 11025, 16000"},
           Case{{"--rate", "96000", "--format", "s12"}, "--format 's12': must be s16, s24, s32 or f32"},
           Case{{"--rate", "1000000"}, "--rate '1000000': must be a whole number of Hz from 8000 to 384000"},
           Case{{"--in-channels", "2,2"}, "give two different channels"},
           Case{{"--in-channels", "0,1"}, "from 1 to 32"},
       }) {
    SCOPED_TRACE(c.Says);
    std::vector<std::string> args = {"report", "--fast"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
}

}  // namespace
}  // namespace brevanto::test
