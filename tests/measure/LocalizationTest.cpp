#include <gtest/gtest.h>

#include "ScriptedPrompter.h"
#include "engine/Engine.h"
#include "measure/localization/Localization.h"

namespace brevanto {
namespace {

class LocalizationRules : public ::testing::Test {
 protected:
  LocalizationRules() : engine(clock), test(engine, speed, prompter, FormatSettings{}) {}
  SignalState& s() { return engine.State(); }
  void Measure(float pulseDelayMs) {
    test.Figures().PulseDelayMs = pulseDelayMs;
    test.ShowDelay();
    test.TimerTick();
  }

  SimClock clock;
  Engine engine;
  float speed = 340;
  test::ScriptedPrompter prompter;
  Localization test;
};

TEST_F(LocalizationRules, DelayAndPositionTexts) {
  struct Case {
    float pulseDelayMs;
    const char* delay;
    const char* position;
  } cases[] = {
      {20.0f, "0.00", "0"},
      {19.0f, "1.00", "17"},
      {21.0f, "-1.00", "-17"},
      {100.0f, "-80.00", "-1360"},  // a silent recording device
  };
  for (const Case& c : cases) {
    Measure(c.pulseDelayMs);
    EXPECT_EQ(test.DelayText(), c.delay) << c.pulseDelayMs;
    EXPECT_EQ(test.PositionText(), c.position) << c.pulseDelayMs;
  }
}

// Pulses in the recording device's block: the left one at `left`, the
// right one at `right` (frames), each `amplitude` high, over `noise`.
void PutPulses(SignalState& s, int left, int right, int16_t amplitude, int noise = 0) {
  for (size_t n = 0; n < s.AnalysisL[2].size(); ++n) {
    const auto hiss = static_cast<int16_t>(noise ? (static_cast<int>(n * 7919 % 2001) - 1000) * noise / 1000 : 0);
    s.AnalysisL[2][n] = s.AnalysisR[2][n] = hiss;
  }
  s.AnalysisL[2][static_cast<size_t>(left)] = amplitude;
  s.AnalysisR[2][static_cast<size_t>(right)] = amplitude;
}

TEST_F(LocalizationRules, NoPulseHeardInSilenceNoiseOrAtTheSearchLimit) {
  struct Case {
    int left, right;
    int16_t amplitude;
    int noise;
    bool heard;
  } cases[] = {
      {100, 100 + 882, 20000, 30, true},   // 20 ms apart over a little noise
      {100, 100 + 900, 20000, 0, true},    // 0.4 ms off
      {0, 0, 0, 0, false},                 // a muted microphone
      {100, 100 + 882, 400, 1000, false},  // nothing above the noise
      {100, 100 + 441, 20000, 0, false},   // 10 ms: the search's limit
      {100, 100 + 1323, 20000, 0, false},  // 30 ms: the other limit
  };
  for (const Case& c : cases) {
    PutPulses(s(), c.left, c.right, c.amplitude, c.noise);
    test.Refresh();
    EXPECT_EQ(test.Heard(), c.heard) << c.left << " " << c.right << " " << c.amplitude << " " << c.noise;
    // The figures are shown whether heard or not.
    EXPECT_NE(test.DelayText(), "000");
  }
}

TEST_F(LocalizationRules, TextsBeforeTheFirstRefresh) {
  EXPECT_EQ(test.DelayText(), "000");
  EXPECT_EQ(test.SpeedText(), "340");
}

TEST_F(LocalizationRules, TypedSpeedTakesEffectAtTheNextTick) {
  Measure(19.0f);
  test.SpeedTextChanged("343");
  EXPECT_EQ(speed, 343.0f);
  test.TimerTick();
  EXPECT_FLOAT_EQ(test.Figures().MicPosition, 17.15f);
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(LocalizationRules, SpeedTextThatIsNoNumberKeepsTheSpeedAndIsReported) {
  for (const char* text : {"", "abc", "34 0", "1e", "inf", "nan", "3..4"}) {
    prompter.Messages.clear();
    test.SpeedTextChanged(text);
    EXPECT_EQ(speed, 340.0f) << text;
    ASSERT_EQ(prompter.Messages.size(), 1u) << text;
    EXPECT_NE(prompter.Messages[0].find(text), std::string::npos);
  }
}

TEST_F(LocalizationRules, SpeedAcceptsDecimalsAndExponents) {
  struct Case {
    const char* text;
    float speed;
  } cases[] = {{"343.5", 343.5f}, {" 331 ", 331.0f}, {"+3.4e2", 340.0f}, {"100000", 100000.0f}};
  for (const Case& c : cases) {
    test.SpeedTextChanged(c.text);
    EXPECT_EQ(speed, c.speed) << c.text;
  }
  EXPECT_TRUE(prompter.Messages.empty());
}

// A speed the position can not be computed with (1e39 is beyond single
// precision and gave an infinite position, stored and then refused at the
// next start) keeps the speed, and the message states the range.
TEST_F(LocalizationRules, SpeedOutsideItsRangeKeepsTheSpeedAndStatesTheRange) {
  for (const char* text : {"0", "-340", "100000.5", "1e39", "1e-50"}) {
    prompter.Messages.clear();
    test.SpeedTextChanged(text);
    EXPECT_EQ(speed, 340.0f) << text;
    ASSERT_EQ(prompter.Messages.size(), 1u) << text;
    EXPECT_NE(prompter.Messages[0].find("above 0 and at most 100000 m/s"), std::string::npos) << prompter.Messages[0];
  }
}

TEST(LocalizationDecimalComma, SpeedAndTextsUseTheLocaleSeparator) {
  SimClock clock;
  Engine engine(clock);
  float speed = 340;
  test::ScriptedPrompter prompter;
  Localization test(engine, speed, prompter, FormatSettings{",", ";"});
  test.SpeedTextChanged("343,5");
  EXPECT_EQ(speed, 343.5f);
  test.SpeedTextChanged("343.5");
  EXPECT_EQ(speed, 343.5f);
  EXPECT_EQ(prompter.Messages.size(), 1u);
  test.Figures().PulseDelayMs = 18.75f;
  test.ShowDelay();
  EXPECT_EQ(test.DelayText(), "1,25");
}

TEST_F(LocalizationRules, CloseStopsMeasuringAndPositionUpdatesShowRestarts) {
  test.Show();
  EXPECT_TRUE(test.Figures().LocalizationOn);
  Measure(19.0f);
  test.Close();
  EXPECT_FALSE(test.Figures().LocalizationOn);
  EXPECT_FALSE(test.TimerEnabled());
  test.Figures().PulseDelayMs = 21.0f;
  test.TimerTick();
  EXPECT_EQ(test.PositionText(), "17");
  test.Show();
  test.TimerTick();
  EXPECT_EQ(test.PositionText(), "-17");
}

}  // namespace
}  // namespace brevanto
