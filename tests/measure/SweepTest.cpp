#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixtures.h"
#include "ScriptedPrompter.h"
#include "app/Workbench.h"
#include "audio/VirtualConfig.h"
#include "audio/VirtualDevices.h"
#include "engine/Engine.h"
#include "engine/LoopMarker.h"
#include "engine/Measurements.h"
#include "measure/sweep/SineSweep.h"
#include "measure/sweep/SweepGrid.h"

namespace brevanto {
namespace {

class SweepRules : public ::testing::Test {
 protected:
  SweepRules() : engine(clock), sweep({engine, playback, recording, display}, prompter, stamp, FormatSettings{}) {
    s().FreqL = 10;
    s().FreqR = 20;
    display.TimeScale[1] = 0.5f;
    display.TimeScale[2] = 2.0f;
  }
  SignalState& s() { return engine.State(); }
  // Start with a loop whose marker has come back and whose every block is
  // heard after its tone, so that each status tick takes a step.
  void StartOnHeardLoop() {
    sweep.ToggleStart();
    s().Loop.Marker = LoopMarkerState::Found;
    s().Loop.CaptureBlocks = 1'000'000;
  }

  SimClock clock;
  Engine engine;
  PlaybackDevices playback;
  RecordingDevices recording;
  DisplaySettings display;
  test::ScriptedPrompter prompter;
  int stamps = 0;
  SharedStamp stamp{[this] { return "stamp" + std::to_string(++stamps); }};
  SineSweep sweep;
};

TEST_F(SweepRules, StartRenewsStampAndResetsPoints) {
  sweep.Data().SweepPoints = 17;
  sweep.ToggleStart();
  EXPECT_TRUE(sweep.Data().SweepOn);
  EXPECT_EQ(sweep.Data().SweepPoints, 0);
  EXPECT_EQ(s().FreqL, 10.0f);
  EXPECT_EQ(s().FreqR, 10.0f);
  EXPECT_EQ(stamp.TestStamp, "stamp1");
  EXPECT_EQ(sweep.StartCaption(), "Stop");
}

TEST_F(SweepRules, StopAfterFiveStepsKeepsPointsAndResetsTimeScales) {
  StartOnHeardLoop();
  for (int i = 0; i < 5; ++i) sweep.StatusTick();
  EXPECT_EQ(sweep.FrequencyText(), "50");
  sweep.ToggleStart();
  EXPECT_FALSE(sweep.Data().SweepOn);
  EXPECT_EQ(sweep.Data().SweepPoints, 5);
  EXPECT_EQ(sweep.Data().SweepFreqL[4], 50.0f);
  EXPECT_EQ(s().FreqL, 10.0f);
  EXPECT_EQ(s().FreqR, 20.0f);
  EXPECT_EQ(display.TimeScale[1], 10.0f);
  EXPECT_EQ(display.TimeScale[2], 10.0f);
  EXPECT_EQ(sweep.StartCaption(), "Start");
}

TEST_F(SweepRules, CloseDuringSweepAsksAndNoKeepsItRunning) {
  StartOnHeardLoop();
  sweep.StatusTick();
  prompter.Answers = {false};
  EXPECT_FALSE(sweep.CloseQuery());
  ASSERT_EQ(prompter.Questions.size(), 1u);
  EXPECT_EQ(prompter.Questions[0], "Are you sure you want to interrupt test?");
  EXPECT_TRUE(sweep.Data().SweepOn);
  sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 2);
  EXPECT_EQ(s().FreqL, 30.0f);
}

TEST_F(SweepRules, CloseWithYesStopsWithoutResettingTimeScales) {
  StartOnHeardLoop();
  sweep.StatusTick();
  prompter.Answers = {true};
  EXPECT_TRUE(sweep.CloseQuery());
  EXPECT_FALSE(sweep.Data().SweepOn);
  EXPECT_EQ(sweep.Data().SweepPoints, 1);
  EXPECT_EQ(s().FreqL, 10.0f);
  EXPECT_EQ(s().FreqR, 20.0f);
  EXPECT_EQ(display.TimeScale[1], 0.5f);
  EXPECT_EQ(display.TimeScale[2], 2.0f);
  EXPECT_EQ(sweep.StartCaption(), "Start");
}

TEST_F(SweepRules, CloseWhileIdleAsksNothingAndRestoresGenerator) {
  s().FreqL = 0;
  s().FreqR = 0;
  EXPECT_TRUE(sweep.CloseQuery());
  EXPECT_TRUE(prompter.Questions.empty());
  EXPECT_EQ(s().FreqL, 10.0f);
  EXPECT_EQ(s().FreqR, 20.0f);
}

TEST_F(SweepRules, StatusTickDoesNothingWhenIdle) {
  sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 0);
  EXPECT_EQ(sweep.FrequencyText(), "0000");
}

// The loop below has an offset of 30 blocks (3 s). Until the marker is
// back the point waits; a point whose block is in by its status tick is
// stored there, and a break in the loop (an underrun) has the marker sent
// again before any point is stored.
TEST_F(SweepRules, StepWaitsForTheMarkerAndBreaksResendIt) {
  sweep.ToggleStart();
  LoopTrack& loop = s().Loop;
  ASSERT_EQ(loop.Marker, LoopMarkerState::Sending);
  const int64_t toneBlock = loop.MarkerBlock + LoopMarkerBlocks;
  loop.Marker = LoopMarkerState::Listening;
  sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 0);
  loop.Marker = LoopMarkerState::Found;
  loop.OffsetFrames = 30 * BlockFramesConst;
  // 20 ms after the tone's first block is heard, capture block toneBlock + 31 begins.
  loop.CaptureBlocks = toneBlock + 32;
  s().ToneAmpL[2] = s().ToneAmpR[2] = 1000;
  sweep.StatusTick();
  ASSERT_EQ(sweep.Data().SweepPoints, 1);
  EXPECT_EQ(sweep.Data().SweepLevelL[0], 1000.0f);

  ++loop.Breaks;
  loop.CaptureBlocks += 100;
  sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 1);
  EXPECT_EQ(loop.Marker, LoopMarkerState::Sending);
  EXPECT_TRUE(sweep.Check().Ok());
}

// A loop driven by hand a block at a time, `Delay` blocks long: the tick's
// planned tone changes and playback count, and capture blocks that hold
// the sine played `Delay` blocks before.
class SweepAheadRules : public SweepRules {
 protected:
  static constexpr int Delay = 6;
  static constexpr float Amplitude = 10000;

  // Started, with the marker back, on a loop whose first point does not
  // come back by its status tick.
  void StartOnSlowLoop() {
    sweep.ToggleStart();
    LoopTrack& loop = s().Loop;
    for (int64_t b = 0; b < loop.MarkerBlock + LoopMarkerBlocks; ++b) played.push_back(0);
    loop.PlaybackBlocks = loop.MarkerBlock + LoopMarkerBlocks;
    loop.CaptureBlocks = loop.PlaybackBlocks - Delay;
    loop.Marker = LoopMarkerState::Found;
    loop.OffsetFrames = Delay * BlockFramesConst;
  }
  // One block each way, the refresh after it, and every fifth the status tick.
  void Run(int blocks) {
    for (int i = 0; i < blocks; ++i) {
      LoopTrack& loop = s().Loop;
      TakePlannedTone(loop, s());
      played.push_back(s().FreqL);
      ++loop.PlaybackBlocks;
      const int64_t heard = loop.CaptureBlocks - Delay;
      const float hz = heard >= 0 && heard < static_cast<int64_t>(played.size()) ? played[heard] : 0;
      s().AnalysisL[2] = s().AnalysisR[2] = hz > 0 ? test::SineBlock(Amplitude, hz) : Block{};
      if (heard >= gapFrom && heard <= gapTo) std::fill_n(s().AnalysisL[2].begin() + 1000, 441, int16_t{0});
      ++loop.CaptureBlocks;
      sweep.RefreshTick();
      if (++blocksRun % 5 == 0) sweep.StatusTick();
    }
  }
  // How many blocks in a row each frequency played, in order.
  std::vector<std::pair<float, int>> Tones() const {
    std::vector<std::pair<float, int>> tones;
    for (const float hz : played) {
      if (!tones.empty() && tones.back().first == hz) {
        ++tones.back().second;
      } else {
        tones.push_back({hz, 1});
      }
    }
    return tones;
  }

  std::vector<float> played;  // the frequency of each playback block
  // Playback blocks heard with 10 ms missing.
  int64_t gapFrom = -1, gapTo = -1;
  int blocksRun = 0;
};

// From the first point that waits past its status tick, each tone plays
// its five blocks while the points before it are on their way, and each
// point is taken from a block of its own tone.
TEST_F(SweepAheadRules, TonesFollowEveryFiveBlocksAndPointsComeFromTheirOwnTone) {
  StartOnSlowLoop();
  Run(80);
  const std::vector<std::pair<float, int>> tones = Tones();
  ASSERT_GE(tones.size(), 10u);
  // The first tone played until the status tick found it still on its way.
  for (size_t t = 2; t + 1 < tones.size(); ++t) {
    EXPECT_EQ(tones[t].first, tones[t - 1].first + 10) << t;
    EXPECT_EQ(tones[t].second, SineSweep::ToneBlocks) << tones[t].first;
  }
  // The latest tones are still on their way back.
  const SweepData& data = sweep.Data();
  EXPECT_GE(data.SweepPoints, static_cast<int>(tones.size()) - 3);
  for (int i = 0; i < data.SweepPoints; ++i) {
    EXPECT_EQ(data.SweepFreqL[i], 10.0f * (i + 1));
    EXPECT_NEAR(data.SweepLevelL[i], Amplitude, 1) << data.SweepFreqL[i];
  }
  EXPECT_TRUE(sweep.Check().Ok());
  EXPECT_EQ(s().Loop.Marker, LoopMarkerState::Found);
}

// A gap in the block a point would be taken from leaves it to the next
// block of its tone; nothing is played again. With gaps in every block of
// its tone the marker goes out again and the tones play again from that
// point.
TEST_F(SweepAheadRules, GlitchedBlockLeavesThePointToALaterBlockOfItsTone) {
  StartOnSlowLoop();
  Run(30);
  const int stored = sweep.Data().SweepPoints;
  ASSERT_GT(stored, 0);
  // The first block of the next point's tone that it may be taken from.
  const auto start = std::find(played.begin(), played.end(), 10.0f * (stored + 1));
  ASSERT_NE(start, played.end());
  gapFrom = gapTo = (start - played.begin()) + 1;
  Run(30);
  EXPECT_GT(sweep.Data().SweepPoints, stored + 3);
  EXPECT_NEAR(sweep.Data().SweepLevelL[stored], Amplitude, 1);
  EXPECT_EQ(s().Loop.Marker, LoopMarkerState::Found);
  EXPECT_TRUE(sweep.Check().Ok());

  const int before = sweep.Data().SweepPoints;
  gapFrom = static_cast<int64_t>(played.size());
  gapTo = gapFrom + 100;
  Run(20);
  EXPECT_EQ(s().Loop.Marker, LoopMarkerState::Sending);
  EXPECT_LT(sweep.Data().SweepPoints, before + 5);
  EXPECT_EQ(s().FreqL, 10.0f * (sweep.Data().SweepPoints + 1));

  // The marker never comes back: the point is given up, and the sweep goes
  // on at the status timer's pace, each point flagged.
  const int unsynced = sweep.Data().SweepPoints;
  Run(100);
  EXPECT_EQ(s().Loop.Marker, LoopMarkerState::None);
  EXPECT_GE(sweep.Data().SweepPoints, unsynced + 10);
  for (int i = 0; i < sweep.Data().SweepPoints; ++i) EXPECT_EQ(sweep.Data().SweepFreqL[i], 10.0f * (i + 1));
  EXPECT_EQ(sweep.Check().UnheardHz.size(), static_cast<size_t>(sweep.Data().SweepPoints - unsynced));
}

// A break (an underrun) while points are on their way: the marker goes out
// again, the planned change is dropped, and the tones play again from the
// oldest point not stored, which is then taken after the marker's return.
TEST_F(SweepAheadRules, BreakPlaysAgainFromTheOldestPointAfterTheMarker) {
  StartOnSlowLoop();
  Run(30);
  const int stored = sweep.Data().SweepPoints;
  const float oldest = 10.0f * (stored + 1);
  ASSERT_GT(s().FreqL, oldest) << "points on their way";
  ++s().Loop.Breaks;
  Run(1);
  EXPECT_EQ(s().Loop.Marker, LoopMarkerState::Sending);
  EXPECT_EQ(s().Loop.PlannedBlock, -1);
  EXPECT_EQ(s().FreqL, oldest);
  EXPECT_EQ(sweep.Data().SweepPoints, stored);
  s().Loop.Marker = LoopMarkerState::Found;
  Run(30);
  EXPECT_GT(sweep.Data().SweepPoints, stored + 2);
  for (int i = 0; i < sweep.Data().SweepPoints; ++i) {
    EXPECT_EQ(sweep.Data().SweepFreqL[i], 10.0f * (i + 1));
    EXPECT_NEAR(sweep.Data().SweepLevelL[i], Amplitude, 1) << sweep.Data().SweepFreqL[i];
  }
  EXPECT_TRUE(sweep.Check().Ok());
}

// A shift the devices do not report: the block that should hold the new
// tone alone still holds the previous one, so the marker goes out again.
TEST_F(SweepRules, BlockStillHoldingThePreviousToneResendsTheMarker) {
  StartOnHeardLoop();
  s().AnalysisL[2] = test::SineBlock(20000, 10);
  s().ToneAmpL[2] = 20000;
  s().AnalysisR[2] = test::SineBlock(20000, 20);
  s().ToneAmpR[2] = 0.04f;
  sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 0);
  EXPECT_EQ(s().Loop.Marker, LoopMarkerState::Sending);
}

// Nothing at all at the tone, where the point before heard it: audio was
// dropped on the way, so the marker goes out again before storing a floor.
TEST_F(SweepRules, SilenceAfterSignalResendsTheMarker) {
  StartOnHeardLoop();
  s().ToneAmpL[2] = s().ToneAmpR[2] = 30000;
  sweep.StatusTick();
  ASSERT_EQ(sweep.Data().SweepPoints, 1);
  s().ToneAmpL[2] = LevelFloor;
  sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 1);
  EXPECT_EQ(s().Loop.Marker, LoopMarkerState::Sending);
}

// Without devices the marker never comes back: after waiting for it the
// sweep goes on at the status timer's pace, and every point is reported.
TEST_F(SweepRules, MarkerThatNeverComesBackLeavesEveryPointUnheard) {
  sweep.ToggleStart();
  for (int tick = 0; tick < SineSweep::MarkerWaitTicks; ++tick) sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 0);
  sweep.StatusTick();
  sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 2);
  EXPECT_EQ(s().Loop.Marker, LoopMarkerState::None);
  const SweepCheck check = sweep.Check();
  EXPECT_EQ(check.UnheardHz, (std::vector<float>{10, 20}));
}

// A whole sweep through the virtual cable on simulated time, its devices
// open and its tick running, with the window's two timers.
class SimulatedLoop {
 public:
  explicit SimulatedLoop(const std::string& cable)
      : cable_(ParseVirtualConfig(cable)), workbench_(WorkbenchTime::Simulated, prompter_, [this](Clock& clock) {
          return std::make_unique<VirtualDeviceLayer>(clock, cable_);
        }) {
    workbench_.StartUp(
        {.ReadSettings = false, .StartTick = true, .CheckOutputFolder = false, .OpenRecordingDevice = false});
    Engine& engine = workbench_.GetEngine();
    {
      auto lock = engine.Lock();
      SignalState& s = engine.State();
      SetGeneratorMode(s, GeneratorMode::Sine);
      workbench_.Out().OpenPlaybackDevice(s, 0);
      workbench_.In().OpenRecordingDevice(s, 2, 0);  // the loopback cable
    }
    workbench_.RunFor(500);
  }

  // Seconds from Start to the sweep's end.
  double Sweep(SineSweep& sweep) {
    workbench_.SetTimers({[&sweep] { sweep.RefreshTick(); }, [&sweep] { sweep.StatusTick(); }});
    const int64_t start = workbench_.GetClock().NowMicros();
    sweep.ToggleStart();
    EXPECT_TRUE(workbench_.RunFor(400'000, [&sweep] { return !sweep.Running(); })) << "the sweep did not end";
    return (workbench_.GetClock().NowMicros() - start) / 1e6;
  }

  MeasureBench Bench() {
    return {workbench_.GetEngine(), workbench_.Out().Devices(), workbench_.In().Devices(), workbench_.Display()};
  }
  double CableDb(double hz) const { return 20 * std::log10(CableMagnitude(cable_, hz)); }

  test::ScriptedPrompter prompter_;

 private:
  VirtualConfig cable_;
  Workbench workbench_;
};

// Through a loop of 250 ms each point's tone comes back after its status
// step: the sweep runs ahead of the loop, each tone playing 500 ms while
// the ones before it are on their way, and takes every point from a block
// that holds its own tone (the tone before, measured at this point's
// frequency, would read at the floor). The sweep takes the tones' time and
// one loop latency, not a latency for each point.
TEST(SweepAhead, SlowLoopStoresEveryPointFromItsOwnToneInTheTonesTime) {
  SimulatedLoop loop("gain_db=-6,hp_hz=40,lp_hz=12000,latency_ms=250");
  SharedStamp stamp{[] { return std::string("stamp"); }};
  SineSweep sweep(loop.Bench(), loop.prompter_, stamp, FormatSettings{});
  const double seconds = loop.Sweep(sweep);

  const SweepData& data = sweep.Data();
  ASSERT_EQ(data.SweepPoints, SweepGridPoints);
  float hz = SweepFirstHz;
  for (int i = 0; i < data.SweepPoints; ++i, hz = NextSweepFrequency(hz)) {
    ASSERT_EQ(data.SweepFreqL[i], hz) << i;
    EXPECT_EQ(data.SweepFreqR[i], hz) << i;
    EXPECT_NEAR(LevelDb(data.SweepLevelL[i]), loop.CableDb(hz), 0.05) << hz << " Hz, left";
    EXPECT_NEAR(LevelDb(data.SweepLevelR[i]), loop.CableDb(hz), 0.05) << hz << " Hz, right";
  }
  EXPECT_TRUE(sweep.Check().Ok());
  EXPECT_GE(seconds, SweepGridPoints * 0.5);
  EXPECT_LE(seconds, SweepGridPoints * 0.5 + 2.0);
}

struct CheckCase {
  const char* name;
  std::vector<float> levels;  // left and right alike
  bool noSignal;
  std::vector<float> floorHz;
};

class SweepChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SweepChecks, FlagsFloorPointsAndSilentSweeps) {
  const CheckCase& c = GetParam();
  SweepResults sweep;
  sweep.Points = static_cast<int>(c.levels.size());
  for (int i = 0; i < sweep.Points; ++i) {
    sweep.FreqL[i] = sweep.FreqR[i] = 10.0f * (i + 1);
    sweep.LevelL[i] = sweep.LevelR[i] = c.levels[i];
  }
  std::array<bool, SweepCapacity> heard{};
  heard.fill(true);
  const SweepCheck check = CheckSweep(sweep, heard);
  EXPECT_EQ(check.NoSignal, c.noSignal);
  EXPECT_EQ(check.FloorHz, c.floorHz);
  EXPECT_EQ(check.Ok(), !c.noSignal && c.floorHz.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SweepChecks,
    ::testing::Values(CheckCase{"Heard", {30000, 0.5f, 16000}, false, {}},
                      CheckCase{"FloorAmongSignal", {LevelFloor, 30000, 0.03f, 16000}, false, {10, 30}},
                      CheckCase{"NoiseOnly", {LevelFloor, 0.5f, 1.0f}, true, {}}, CheckCase{"Empty", {}, false, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SweepCheckTexts, NameHowManyPointsAndWhichFrequencies) {
  SweepCheck check;
  check.Points = 280;
  check.FloorHz = {20, 30};
  EXPECT_EQ(check.Problems(), std::vector<std::string>{
                                  "2 points at the -120 dB floor while the rest of the sweep hears signal: 20, 30 Hz"});
  EXPECT_EQ(check.Summary(), "2 points not measured: 20, 30 Hz");
  check.UnheardHz = {30, 40, 50, 60};
  EXPECT_EQ(check.Summary(), "5 points not measured: 20, 30, 40, 50, ... Hz");
  check.NoSignal = true;
  ASSERT_EQ(check.Problems().size(), 1u);
  EXPECT_EQ(check.Problems()[0].rfind("no signal: the recording device heard none of the 280 points", 0), 0u);
}

}  // namespace
}  // namespace brevanto
