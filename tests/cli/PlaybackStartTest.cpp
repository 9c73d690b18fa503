// What each command that opens the playback device plays, recorded on the
// virtual output from its first frame (--fast): silence until the command's
// own signal, then that signal; never the generator's full-scale default,
// which nobody asked for, on the way to the loudspeakers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

#include "CliTestSupport.h"
#include "audio/VirtualDevices.h"
#include "cli/CliOptions.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "report/ReportStimulus.h"

namespace brevanto::test {
namespace {

// Runs the command as the command line does and returns every frame the
// virtual output played, interleaved.
std::vector<int16_t> PlayedBy(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CliIo io(out, err, false);
  auto& layer = dynamic_cast<VirtualDeviceLayer&>(io.Session(true).GetWorkbench().Layer());
  layer.KeepPlayedFrames();
  const CliOptions options = ParseCommandLine(args);
  io.Json = options.Json;
  EXPECT_EQ(FindCommand(options.Command)->Run(options, io), 0) << err.str();
  return layer.PlayedFrames();
}

std::vector<int16_t> Sine(double hz, int64_t frames) {
  std::vector<int16_t> both;
  for (int64_t n = 0; n < frames; ++n) {
    const auto v = static_cast<int16_t>(std::lrint(32767 * std::sin(2 * std::numbers::pi * hz * n / 44100)));
    both.insert(both.end(), {v, v});
  }
  return both;
}

// Left and right each at full scale for one frame, `gap` frames apart.
std::vector<int16_t> Clicks(int16_t left, int16_t right, int64_t gap) {
  std::vector<int16_t> v(static_cast<size_t>(2 * (gap + 1)), 0);
  v[0] += left;
  v[1] += gap == 0 ? right : 0;
  v[v.size() - 1] += gap == 0 ? 0 : right;
  return v;
}

size_t FirstSound(const std::vector<int16_t>& v) {
  size_t i = 0;
  while (i < v.size() && v[i] == 0) ++i;
  return i - i % 2;  // the frame's left sample
}

struct StartCase {
  std::string Name;
  std::vector<std::string> Args;
  std::function<std::vector<int16_t>()> OwnSignal;  // how the command's signal begins
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.Name; }

class PlaybackStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(PlaybackStart, IsSilenceUntilTheCommandsOwnSignal) {
  const TempDir dir;
  std::vector<std::string> args = GetParam().Args;
  for (std::string& a : args) {
    if (a == "DIR") a = dir.Path();
  }
  const std::vector<int16_t> played = PlayedBy(args);
  const std::vector<int16_t> own = GetParam().OwnSignal();
  const size_t heard = FirstSound(played), first = FirstSound(own);
  ASSERT_LT(heard, played.size()) << "nothing played";
  ASSERT_GE(heard, first) << "sound before the signal's first frame";
  // Before the first sound: silence by construction. From there on, the
  // signal as the command makes it, to the generator's rounding.
  const size_t start = heard - first;
  ASSERT_GE(played.size(), start + own.size());
  size_t wrong = 0;
  for (size_t i = 0; i < own.size(); ++i) wrong += std::abs(played[start + i] - own[i]) > 1;
  EXPECT_EQ(wrong, 0u) << "first sound at frame " << heard / 2 << ": " << played[heard] << ", " << played[heard + 1];
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PlaybackStart,
    ::testing::Values(
        StartCase{"Report",
                  {"report", "--fast"},
                  [] {
                    const std::vector<int16_t>& s = report::MakeStimulus().Samples;
                    return std::vector<int16_t>(s.begin(), s.begin() + 2 * report::ReportRate);
                  }},
        // The sweep's signal starts with its marker's two clicks.
        StartCase{"Sweep", {"sweep", "--fast"}, [] { return Clicks(32767, 32767, 0); }},
        StartCase{"Locate", {"locate", "--fast", "--seconds", "0.3"}, [] { return Clicks(32767, 32767, 882); }},
        StartCase{
            "Average", {"average", "--fast", "--seconds", "0.3", "--freq", "1000"}, [] { return Sine(1000, 4410); }},
        StartCase{"RecordHearingTheGenerator",
                  {"record", "--fast", "--seconds", "0.2", "--freq", "1000", "--folder", "DIR"},
                  [] { return Sine(1000, 4410); }}),
    [](const auto& row) { return row.param.Name; });

}  // namespace
}  // namespace brevanto::test
