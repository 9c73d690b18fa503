#include <gtest/gtest.h>

#include "EngineFixtures.h"
#include "ScriptedPrompter.h"
#include "engine/Engine.h"
#include "engine/LoopMarker.h"
#include "measure/sweep/SineSweep.h"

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

// The loop below has an offset of 30 blocks (3 s): the point waits for the
// capture block that starts after its tone was heard, and a break in the
// loop (an underrun) has the marker sent again before any point is stored.
TEST_F(SweepRules, StepWaitsForABlockHeardAfterItsToneAndBreaksResendTheMarker) {
  sweep.ToggleStart();
  LoopTrack& loop = s().Loop;
  ASSERT_EQ(loop.Marker, LoopMarkerState::Sending);
  const int64_t toneBlock = loop.MarkerBlock + LoopMarkerBlocks;
  loop.Marker = LoopMarkerState::Found;
  loop.OffsetFrames = 30 * BlockFramesConst;
  // 20 ms after the tone's first block is heard, capture block toneBlock + 31 begins.
  loop.CaptureBlocks = toneBlock + 31;
  sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 0);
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

// On a slow loop the status timer finds the point not yet heard; the 100 ms
// refresh then stores it as soon as its clean block is in, rather than a
// whole status tick later, and the points after it keep the refresh's
// pace. The refresh takes nothing across a break.
TEST_F(SweepRules, RefreshStoresADeferredPointOnceItsBlockIsHeard) {
  sweep.ToggleStart();
  LoopTrack& loop = s().Loop;
  const int64_t toneBlock = loop.MarkerBlock + LoopMarkerBlocks;
  loop.Marker = LoopMarkerState::Found;
  loop.OffsetFrames = 30 * BlockFramesConst;
  loop.CaptureBlocks = toneBlock + 32;
  s().ToneAmpL[2] = s().ToneAmpR[2] = 1000;
  EXPECT_FALSE(sweep.RefreshTick());
  loop.CaptureBlocks = toneBlock + 31;
  sweep.StatusTick();
  EXPECT_FALSE(sweep.RefreshTick());
  loop.CaptureBlocks = toneBlock + 32;
  EXPECT_TRUE(sweep.RefreshTick());
  ASSERT_EQ(sweep.Data().SweepPoints, 1);
  EXPECT_EQ(sweep.Data().SweepLevelL[0], 1000.0f);

  // The next point plays its whole step of five refreshes, the status
  // timer's tick between them included, and is taken on the fifth.
  loop.CaptureBlocks += 100;
  for (int refresh = 1; refresh < 5; ++refresh) EXPECT_FALSE(sweep.RefreshTick()) << refresh;
  sweep.StatusTick();
  EXPECT_EQ(sweep.Data().SweepPoints, 1);
  EXPECT_TRUE(sweep.RefreshTick());
  EXPECT_EQ(sweep.Data().SweepPoints, 2);

  ++loop.Breaks;
  loop.CaptureBlocks += 100;
  for (int refresh = 1; refresh <= 6; ++refresh) EXPECT_FALSE(sweep.RefreshTick()) << refresh;
  sweep.StatusTick();
  EXPECT_EQ(loop.Marker, LoopMarkerState::Sending);
  EXPECT_FALSE(sweep.RefreshTick());
  EXPECT_EQ(sweep.Data().SweepPoints, 2);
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
