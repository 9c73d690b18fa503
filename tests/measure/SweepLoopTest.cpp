// A sine sweep through a real sound server: the private PulseAudio daemon's
// loop that tests/measure/sweep-loop-test.sh sets up (the sink's monitor
// looped into a second sink with added latency, recorded from that one's
// monitor), played and captured through ALSA's "pulse" device in real
// time. Only the first and last ten grid points are measured, to keep it
// short; the loop is lossless, so every one must read full scale.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedPrompter.h"
#include "app/Workbench.h"
#include "audio/AlsaDevices.h"
#include "engine/Measurements.h"
#include "measure/sweep/SineSweep.h"
#include "measure/sweep/SweepGrid.h"

namespace brevanto::test {
namespace {

int IndexOfPcm(const std::array<DeviceCaps, CapsRecords>& caps, int count, const std::string& pcm) {
  for (int d = 0; d < count && d + 1 < CapsRecords; ++d) {
    if (caps[d + 1].Pcm == pcm) return d;
  }
  return -1;
}

std::vector<float> FirstAndLastTen() {
  std::vector<float> grid;
  for (float f = SweepFirstHz; f > 0; f = NextSweepFrequency(f)) grid.push_back(f);
  std::vector<float> ends(grid.begin(), grid.begin() + 10);
  ends.insert(ends.end(), grid.end() - 10, grid.end());
  return ends;
}

TEST(SweepLoop, PartialSweepThroughASlowLoopHearsEveryToneAtFullScale) {
  if (!std::getenv("BREVANTO_SWEEP_LOOP")) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "CI runs this through tests/measure/sweep-loop-test.sh";
    GTEST_SKIP() << "no loop: run through tests/measure/sweep-loop-test.sh";
  }
  ScriptedPrompter prompter;
  Workbench workbench(WorkbenchTime::Real, prompter, [](Clock&) { return std::make_unique<AlsaDeviceLayer>(); });
  workbench.StartUp(
      {.ReadSettings = false, .StartTick = false, .CheckOutputFolder = false, .OpenRecordingDevice = false});
  Engine& engine = workbench.GetEngine();
  {
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    const PlaybackDevices& out = workbench.Out().Devices();
    const RecordingDevices& in = workbench.In().Devices();
    const int output = IndexOfPcm(out.OutCaps, out.OutDeviceCount, "pulse");
    const int input = IndexOfPcm(in.InCaps, in.InDeviceCount, "pulse");
    ASSERT_GE(output, 0) << "ALSA lists no pulse playback device";
    ASSERT_GE(input, 0) << "ALSA lists no pulse capture device";
    SetGeneratorMode(s, GeneratorMode::Sine);
    ASSERT_EQ(workbench.Out().OpenPlaybackDevice(s, output).Code, DeviceOk);
    ASSERT_EQ(workbench.In().OpenRecordingDevice(s, 2, input).Code, DeviceOk);
  }
  workbench.StartTick();
  workbench.RunFor(500);

  SharedStamp stamp{[] { return std::string("stamp"); }};
  SineSweep sweep({engine, workbench.Out().Devices(), workbench.In().Devices(), workbench.Display()}, prompter, stamp,
                  FormatSettings{});
  sweep.MeasureOnly(FirstAndLastTen());
  sweep.ToggleStart();
  workbench.SetTimers({[&sweep] { sweep.RefreshTick(); }, [&sweep] { sweep.StatusTick(); }});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(workbench.RunFor(60000, [&sweep] { return !sweep.Running(); })) << "the sweep did not end";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("seconds", std::to_string(seconds));

  const SweepCheck check = sweep.Check();
  EXPECT_TRUE(check.Ok()) << (check.Problems().empty() ? "" : check.Problems()[0]);
  const SweepData& s = sweep.Data();
  const std::vector<float> measured = FirstAndLastTen();
  ASSERT_EQ(s.SweepPoints, static_cast<int>(measured.size()));
  for (int i = 0; i < s.SweepPoints; ++i) {
    EXPECT_EQ(s.SweepFreqL[i], measured[i]);
    EXPECT_NEAR(LevelDb(s.SweepLevelL[i]), 0, 0.1) << s.SweepFreqL[i] << " Hz, left";
    EXPECT_NEAR(LevelDb(s.SweepLevelR[i]), 0, 0.1) << s.SweepFreqR[i] << " Hz, right";
  }
}

}  // namespace
}  // namespace brevanto::test
