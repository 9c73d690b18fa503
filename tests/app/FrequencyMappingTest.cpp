/*
 * Checks how frequency bar positions and hertz convert into each other, how typed frequency text
 * is parsed and what its error messages say, and how the volume bar steps by whole percents.
 */
#include "app/FrequencyMapping.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brevanto {
namespace {

TEST(FrequencyMapping, BarPositionsGiveCoarseFrequencies) {
  const struct {
    int Position;
    float Hz;
  } cases[] = {{1, 0}, {6, 0}, {7, 10}, {50, 660}, {61, 980}, {100, 2640}, {200, 10570}, {274, 19850}, {275, 20000}};
  // Positions 1 to 6 all give 0 Hz, and 275 gives exactly 20000 Hz.
  for (const auto& c : cases) EXPECT_EQ(FrequencyOfBarPosition(c.Position), c.Hz) << "position " << c.Position;
}

TEST(FrequencyMapping, TypedFrequenciesPlaceTheBarNearThem) {
  const struct {
    float Hz;
    int Position;
  } cases[] = {{0, 0}, {10, 6}, {1000, 61}, {20000, 275}, {999999, 275}};
  // 10 Hz maps to position 6, not 7, although position 7 gives 10 Hz, and frequencies above the
  // top clamp to 275.
  for (const auto& c : cases) EXPECT_EQ(BarPositionOfFrequency(c.Hz), c.Position) << c.Hz << " Hz";
}

TEST(FrequencyMapping, TypedTextMustBeAFrequencyInRange) {
  EXPECT_EQ(ParseTypedFrequency("1000"), 1000.0f);
  EXPECT_EQ(ParseTypedFrequency("  42"), 42.0f);
  EXPECT_EQ(ParseTypedFrequency("+7"), 7.0f);
  EXPECT_EQ(ParseTypedFrequency("22050"), 22050.0f);
  // Trailing blanks, decimals, a lone sign and an integer overflow all get the same message.
  for (const char* bad : {"", "abc", "12a", "1.5", "42 ", "-", "99999999999"}) {
    try {
      ParseTypedFrequency(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
  // Negative and over-long frequencies are refused with their own message.
  EXPECT_THROW(ParseTypedFrequency("-5"), std::invalid_argument);
  // 22050 passes and 22051 fails, so the limit is inclusive.
  EXPECT_THROW(ParseTypedFrequency("22051"), std::invalid_argument);
  EXPECT_EQ(TypedFrequencyProblem("22051"), "'22051' is not a valid frequency: enter 0 to 22050 Hz");
  EXPECT_EQ(TypedFrequencyProblem("  "), "Type a frequency from 0 to 22050 Hz");
  EXPECT_EQ(TypedFrequencyProblem("440"), "");
}

TEST(FrequencyMapping, VolumeStepsLandOnWholePercents) {
  const struct {
    int Position, Steps, Expected;
  } cases[] = {
      {65535, -1, 64880},   // 99 %
      {65535, 1, 65535},    // stays at the top
      {65535, -10, 58982},  // 90 %
      {0, -1, 0},           // stays at the bottom
      {0, 1, 655},          // 1 %
      {1000, 1, 1311},      // between 1 and 2 %: up to 2 %
      {1000, -1, 655},      // ... down to 1 %
      {32768, -10, 26214},  // 50 % (rounded up) down to 40 %
      {52428, 10, 58982},   // exactly 80 %: up to 90 %
  };
  // Steps land on the next whole percent of 65535: from 1000 (about 1.5 %), up gives 1311 (2 %)
  // and down gives 655 (1 %).
  for (const auto& c : cases) EXPECT_EQ(VolumeBarStep(c.Position, c.Steps), c.Expected) << c.Position << " " << c.Steps;
  int position = VolumeBarMax;
  for (int i = 0; i < 100; ++i) position = VolumeBarStep(position, -1);
  EXPECT_EQ(position, 0) << "a hundred steps down reach silence";
}

}  // namespace
}  // namespace brevanto
