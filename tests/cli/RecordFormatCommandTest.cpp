// record at a chosen rate, format and channel pair: the recording device
// alone on a capture stream of its own, into a WAV file of that format as
// sox reads it.

#include <gtest/gtest.h>

#include <string>

#include "CliTestSupport.h"
#include "ProgramOutput.h"

namespace brevanto::test {
namespace {

// Runs soxi with one flag and strips trailing newlines, so its answer compares equal to a bare
// value such as "96000".
std::string Soxi(const std::string& flag, const std::string& path) {
  std::string out = ProgramOutput({"soxi", flag, path});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(RecordAtFormat, WritesAFileSoxReadsAtThatRateAndFormat) {
  struct Case {
    std::vector<std::string> Options;
    const char* Rate;
    const char* Bits;
    const char* Encoding;  // soxi -e, as far as it goes
  };
  const TempDir dir;
  for (const Case& c :
       {Case{{"--rate", "96000", "--format", "s24"}, "96000", "24", "Signed Integer PCM"},
        Case{{"--rate", "192000", "--format", "s32"}, "192000", "32", "Signed Integer PCM"},
        Case{{"--rate", "48000", "--format", "f32", "--in-channels", "2,1"}, "48000", "32", "Floating Point PCM"}}) {
    SCOPED_TRACE(c.Rate);
    std::vector<std::string> args = {"record", "--fast", "--seconds", "0.5", "--folder", dir.Path()};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The command prints the written file's path as the first line of standard output.
    const std::string path = r.Out.substr(0, r.Out.find('\n'));
    // An empty answer from soxi on the new file is taken to mean soxi is absent; GTEST_SKIP then
    // ends the whole test, not just this case.
    if (ProgramOutput({"soxi", "-V0", path}).empty()) GTEST_SKIP() << "soxi is not installed (scripts/setup.sh --test)";
    EXPECT_EQ(Soxi("-r", path), c.Rate);
    EXPECT_EQ(Soxi("-b", path), c.Bits);
    // Two channels in every case, including the reordered pair "2,1".
    EXPECT_EQ(Soxi("-c", path), "2");
    // Samples per channel for 0.5 s are half the rate: 96000 gives 48000.
    EXPECT_EQ(Soxi("-s", path), std::to_string(std::stoi(c.Rate) / 2));
    // Matched as a substring, since soxi's wording may say more than the expected text.
    EXPECT_NE(Soxi("-e", path).find(c.Encoding), std::string::npos) << Soxi("-e", path);
  }
}

// Each case must be refused with status 2: channel 3 on a two-channel device, or a generator asked
// for together with a rate or format.
TEST(RecordAtFormat, RefusesWhatTheDeviceDoesNotTakeAndAGeneratorAtIt) {
  struct Case {
    std::vector<std::string> Options;
    const char* Says;
  };
  for (const Case& c : {Case{{"--in-channels", "1,3"}, "channels 1,3: Virtual Loopback has 2 channels"},
                        Case{{"--rate", "96000", "--freq", "1000"}, "record the recording device alone"},
                        Case{{"--format", "s24", "--source", "generator"}, "record the recording device alone"}}) {
    SCOPED_TRACE(c.Says);
    const TempDir dir;
    std::vector<std::string> args = {"record", "--fast", "--seconds", "0.5", "--folder", dir.Path()};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
}

}  // namespace
}  // namespace brevanto::test
