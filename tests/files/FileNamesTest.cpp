/*
 * Checks that a chosen file name gets its extension replaced, or added when it has none, and that
 * test stamps read year-month-day, then -T-, then hour-minute-second, each field after the year in
 * two digits.
 */
#include "files/FileNames.h"

#include <gtest/gtest.h>

#include <ctime>

#include "files/TestStamp.h"

namespace brevanto {
namespace {

TEST(FileNames, ExtensionOfTheFileNameIsReplacedOrAdded) {
  const std::pair<const char*, const char*> cases[] = {
      {"results.txt", "results.csv"},   {"results", "results.csv"}, {"/a.b/results", "/a.b/results.csv"},
      {"/x/run.1.txt", "/x/run.1.csv"}, {"name.", "name.csv"},
  };
  for (const auto& [chosen, saved] : cases) EXPECT_EQ(ChangeExtension(chosen, ".csv"), saved) << chosen;
  EXPECT_EQ(ChangeExtension("/x/SineSweep-2021-03-07-T-14-05-09", ".bmp"), "/x/SineSweep-2021-03-07-T-14-05-09.bmp");
}

TEST(TestStamp, DateAndTimeWithTwoDigitFields) {
  std::tm t{};
  t.tm_year = 2021 - 1900;
  // tm_mon counts from zero, so 2 is March and prints as 03.
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  EXPECT_EQ(FormatTestStamp(t), "2021-03-07-T-14-05-09");
  const std::string now = MakeTestStamp();
  // 21 characters: ten for the date, three for -T- and eight for the time.
  ASSERT_EQ(now.size(), 21u);
  EXPECT_EQ(now.substr(10, 3), "-T-");
}

}  // namespace
}  // namespace brevanto
