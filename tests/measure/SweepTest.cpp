#include <gtest/gtest.h>

#include "ScriptedPrompter.h"
#include "engine/Engine.h"
#include "measure/SineSweep.h"

namespace brevanto {
namespace {

class SweepRules : public ::testing::Test {
 protected:
  SweepRules()
      : engine(clock),
        sweep(
            engine, prompter, [this] { return "stamp" + std::to_string(++stamps); }, FormatSettings{}) {
    s().FreqL = 10;
    s().FreqR = 20;
    s().TimeScale[1] = 0.5f;
    s().TimeScale[2] = 2.0f;
  }
  SignalState& s() { return engine.State(); }

  SimClock clock;
  Engine engine;
  test::ScriptedPrompter prompter;
  int stamps = 0;
  SineSweep sweep;
};

TEST_F(SweepRules, StartRenewsStampAndResetsPoints) {
  s().SweepPoints = 17;
  sweep.ToggleStart();
  EXPECT_TRUE(s().SweepOn);
  EXPECT_EQ(s().SweepPoints, 0);
  EXPECT_EQ(s().FreqL, 10.0f);
  EXPECT_EQ(s().FreqR, 10.0f);
  EXPECT_EQ(s().TestStamp, "stamp1");
  EXPECT_EQ(sweep.StartCaption(), "Stop");
}

TEST_F(SweepRules, StopAfterFiveStepsKeepsPointsAndResetsTimeScales) {
  sweep.ToggleStart();
  for (int i = 0; i < 5; ++i) sweep.StatusTick();
  EXPECT_EQ(sweep.FrequencyText(), "50");
  sweep.ToggleStart();
  EXPECT_FALSE(s().SweepOn);
  EXPECT_EQ(s().SweepPoints, 5);
  EXPECT_EQ(s().SweepFreqL[4], 50.0f);
  EXPECT_EQ(s().FreqL, 10.0f);
  EXPECT_EQ(s().FreqR, 20.0f);
  EXPECT_EQ(s().TimeScale[1], 10.0f);
  EXPECT_EQ(s().TimeScale[2], 10.0f);
  EXPECT_EQ(sweep.StartCaption(), "Start");
}

TEST_F(SweepRules, CloseDuringSweepAsksAndNoKeepsItRunning) {
  sweep.ToggleStart();
  sweep.StatusTick();
  prompter.Answers = {false};
  EXPECT_FALSE(sweep.CloseQuery());
  ASSERT_EQ(prompter.Questions.size(), 1u);
  EXPECT_EQ(prompter.Questions[0], "Are you sure you want to interrupt test?");
  EXPECT_TRUE(s().SweepOn);
  sweep.StatusTick();
  EXPECT_EQ(s().SweepPoints, 2);
  EXPECT_EQ(s().FreqL, 30.0f);
}

TEST_F(SweepRules, CloseWithYesStopsWithoutResettingTimeScales) {
  sweep.ToggleStart();
  sweep.StatusTick();
  prompter.Answers = {true};
  EXPECT_TRUE(sweep.CloseQuery());
  EXPECT_FALSE(s().SweepOn);
  EXPECT_EQ(s().SweepPoints, 1);
  EXPECT_EQ(s().FreqL, 10.0f);
  EXPECT_EQ(s().FreqR, 20.0f);
  EXPECT_EQ(s().TimeScale[1], 0.5f);
  EXPECT_EQ(s().TimeScale[2], 2.0f);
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
  EXPECT_EQ(s().SweepPoints, 0);
  EXPECT_EQ(sweep.FrequencyText(), "0000");
}

}  // namespace
}  // namespace brevanto
