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
  for (const auto& c : cases) EXPECT_EQ(FrequencyOfBarPosition(c.Position), c.Hz) << "position " << c.Position;
}

TEST(FrequencyMapping, TypedFrequenciesPlaceTheBarNearThem) {
  const struct {
    float Hz;
    int Position;
  } cases[] = {{0, 0}, {10, 6}, {1000, 61}, {20000, 275}, {999999, 275}};
  for (const auto& c : cases) EXPECT_EQ(BarPositionOfFrequency(c.Hz), c.Position) << c.Hz << " Hz";
}

TEST(FrequencyMapping, TypedTextMustBeAFrequencyInRange) {
  EXPECT_EQ(ParseTypedFrequency("1000"), 1000.0f);
  EXPECT_EQ(ParseTypedFrequency("  42"), 42.0f);
  EXPECT_EQ(ParseTypedFrequency("+7"), 7.0f);
  EXPECT_EQ(ParseTypedFrequency("999999"), 999999.0f);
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
  EXPECT_THROW(ParseTypedFrequency("1000000"), std::invalid_argument);
}

}  // namespace
}  // namespace brevanto
