// brevanto latency on the virtual devices and simulated time: a hidden
// cable latency read back, on channels 1,2 and on a chosen pair, and what
// the command says when nothing comes back or a size or pair is wrong.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "CliTestSupport.h"

namespace brevanto::test {
namespace {

// A BREVANTO_VIRTUAL setting and the latency in milliseconds that the command should read back
// through it.
struct HiddenLatency {
  const char* Setup;  // BREVANTO_VIRTUAL
  double Ms;
};

// Lets gtest name each case by its setup string in failure messages.
void PrintTo(const HiddenLatency& c, std::ostream* os) { *os << c.Setup; }

class LatencyCommand : public ::testing::TestWithParam<HiddenLatency> {};

// Between frames, at the longest the command looks for, and through a
// cable whose filters and noise blur the click.
TEST_P(LatencyCommand, ReadsTheCablesLatencyWithinAHundredthOfAMillisecond) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", GetParam().Setup);
  const CliResult r = RunCli({"latency", "--fast", "--json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const nlohmann::json j = nlohmann::json::parse(r.Out);
  // Latency, min and max each lie within 0.05 ms of the hidden value, so every measurement agreed
  // with it.
  EXPECT_NEAR(j.at("latency_ms").get<double>(), GetParam().Ms, 0.05) << j;
  EXPECT_NEAR(j.at("min_ms").get<double>(), GetParam().Ms, 0.05) << j;
  EXPECT_NEAR(j.at("max_ms").get<double>(), GetParam().Ms, 0.05) << j;
  // The virtual streams hold nothing back: the path is the whole trip.
  EXPECT_NEAR(j.at("path_delay_ms").get<double>(), j.at("latency_ms").get<double>(), 1e-9) << j;
  // Without --count the command measures five times and reports every one.
  EXPECT_EQ(j.at("count"), 5);
  EXPECT_EQ(j.at("measurements").size(), 5u);
  EXPECT_EQ(j.at("rate"), 44100);
  // With these virtual streams, buffer_frames is null even though timing_known is true.
  EXPECT_TRUE(j.at("buffer_frames").is_null()) << j;
  EXPECT_TRUE(j.at("timing_known").get<bool>());
}

// 13.7 ms is an ordinary case. 0.31 ms falls between frames (0.31 × 44.1 ≈ 13.67 frames at 44100
// Hz), 1999 ms is at the longest, and the last case adds noise and filters.
INSTANTIATE_TEST_SUITE_P(
    Cable, LatencyCommand,
    ::testing::Values(HiddenLatency{"latency_ms=13.7", 13.7}, HiddenLatency{"latency_ms=0.31", 0.31},
                      HiddenLatency{"latency_ms=1999", 1999},
                      HiddenLatency{"latency_ms=42.42,noise_db=-60,hp_hz=200,lp_hz=12000", 42.42}));

// A 4-channel cable, output k feeding input k: the click played on one
// pair comes back on that pair alone.
TEST(LatencyOnAPair, ReadsTheCablesLatencyOnTheChosenPair) {
  // Each case measures with both the output and the input on channels 3,4 of a 4-channel cable.
  for (const HiddenLatency& c :
       {HiddenLatency{"channels=4,latency_ms=13.7", 13.7},
        HiddenLatency{"channels=4,latency_ms=1999,noise_db=-60,hp_hz=200,lp_hz=12000", 1999}}) {
    SCOPED_TRACE(c.Setup);
    const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", c.Setup);
    const CliResult r = RunCli({"latency", "--fast", "--json", "--out-channels", "3,4", "--in-channels", "3,4"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const nlohmann::json j = nlohmann::json::parse(r.Out);
    EXPECT_NEAR(j.at("min_ms").get<double>(), c.Ms, 0.05) << j;
    EXPECT_NEAR(j.at("max_ms").get<double>(), c.Ms, 0.05) << j;
    EXPECT_EQ(j.at("count"), 5);
    EXPECT_EQ(j.at("rate"), 44100);
    EXPECT_TRUE(j.at("timing_known").get<bool>());
  }
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "channels=4,latency_ms=10");
  // Only the output moves to 3,4 and the input keeps its default pair, so the click never reaches
  // it. The status is 1, and the text output says so for measurement 1.
  const CliResult crossed = RunCli({"latency", "--fast", "--count", "1", "--out-channels", "3,4"});
  EXPECT_EQ(crossed.Status, 1) << crossed.Err;
  EXPECT_NE(crossed.Out.find("latency 1 nothing came back"), std::string::npos) << crossed.Out;
}

// On a 4-channel device, pair 5,6 is refused on either side with status 2. The message names the
// virtual device and its channel count, and standard output stays empty.
TEST(LatencyOnAPair, APairPastTheDevicesChannelsIsStatusTwoNamingHowManyItHas) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "channels=4");
  for (const auto& [option, says] : {std::pair{"--in-channels", "channels 5,6: Virtual Loopback has 4 channels"},
                                     std::pair{"--out-channels", "channels 5,6: Virtual Output has 4 channels"}}) {
    const CliResult r = RunCli({"latency", "--fast", option, "5,6"});
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_NE(r.Err.find(says), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
}

// The text form prints each numbered measurement before the summary lines. With --count 3 there
// must be no fourth.
TEST(LatencyCommandText, PrintsEachMeasurementThenTheSummary) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "latency_ms=20");
  const CliResult r = RunCli({"latency", "--fast", "--count", "3"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (const char* line : {"latency 1 ", "latency 2 ", "latency 3 ", "latency_ms 20", "min_ms ", "max_ms ", "count 3\n",
                           "rate 44100\n", "path_delay_ms 20"}) {
    EXPECT_NE(r.Out.find(line), std::string::npos) << line << "\n" << r.Out;
  }
  EXPECT_EQ(r.Out.find("latency 4 "), std::string::npos) << r.Out;
}

// A -200 dB gain buries the click under -90 dB noise. The status is 1, but the JSON is still
// printed, with count 0, a null latency and one null per requested measurement.
TEST(LatencyCommandText, NothingBackIsStatusOneWithEveryMeasurementSaid) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "gain_db=-200,noise_db=-90");
  const CliResult r = RunCli({"latency", "--fast", "--count", "2", "--json"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("nothing came back"), std::string::npos) << r.Err;
  const nlohmann::json j = nlohmann::json::parse(r.Out);
  EXPECT_EQ(j.at("count"), 0);
  EXPECT_TRUE(j.at("latency_ms").is_null());
  EXPECT_EQ(j.at("measurements"), nlohmann::json::parse("[null,null]"));
}

// These are refused with status 2: a zero count, a fractional count, a 20 ms buffer with 15 ms
// periods, a zero buffer, and a report with 100 ms periods in a 150 ms buffer.
TEST(LatencyCommandText, WrongCountsAndSizesAreStatusTwo) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"latency", "--fast", "--count", "0"},
                                               {"latency", "--fast", "--count", "2.5"},
                                               {"latency", "--fast", "--buffer-ms", "20", "--period-ms", "15"},
                                               {"latency", "--fast", "--buffer-ms", "0"},
                                               {"report", "--fast", "--period-ms", "100", "--buffer-ms", "150"}}) {
    const CliResult r = RunCli(args);
    // args[3] and the last argument are enough to tell the cases apart in a failure message.
    EXPECT_EQ(r.Status, 2) << args[3] << " " << args.back() << "\n" << r.Err;
  }
}

}  // namespace
}  // namespace brevanto::test
