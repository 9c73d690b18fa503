/*
 * Tests the plot arithmetic. It covers half-to-even rounding with NaN and out-of-range input,
 * right-aligned text with fixed decimals, and amplitude labels per scale. It also covers LogAxes,
 * which maps magnitudes to rows and frequencies to columns on both the main and the measurement
 * frame. A final test checks that these rows and columns round exactly as long double reference
 * formulas do, at and around every rounding tie.
 */
#include "graph/PlotMath.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace brevanto {
namespace {

TEST(PlotMathTest, RoundsHalvesToEvenAndKeepsBadValuesHarmless) {
  // 220.5 goes down to the even 220, and 221.5 goes up to the even 222.
  EXPECT_EQ(RoundHalfEven(220.5L), 220);
  EXPECT_EQ(RoundHalfEven(221.5L), 222);
  EXPECT_EQ(RoundHalfEven(-2.5L), -2);
  EXPECT_EQ(RoundHalfEven(2.6L), 3);
  // NaN gives 0. Infinity and -1e30 give large results of the right sign instead of failing.
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN()), 0);
  EXPECT_GT(RoundHalfEven(std::numeric_limits<long double>::infinity()), 1000000);
  EXPECT_LT(RoundHalfEven(-1e30L), -1000000);
}

TEST(PlotMathTest, StrRightAlignsWithFixedDecimals) {
  // The text is padded on the left with spaces to the width of 3.
  EXPECT_EQ(Str(10, 3, 0), " 10");
  EXPECT_EQ(Str(100, 3, 0), "100");
  // 0.1L * 3 is not exactly 0.3 in binary, yet one decimal must still print as 0.3.
  EXPECT_EQ(Str(0.1L * 3, 3, 1), "0.3");
  EXPECT_EQ(Str(static_cast<long double>(0.5f) * 10, 3, 1), "5.0");
  EXPECT_EQ(Str(7 * 0.1f, 3, 1), "0.7");
  EXPECT_EQ(WholeHertzText(1000.4f), "1000");
  // A half does not round up here: 20.5 shows as 20.
  EXPECT_EQ(WholeHertzText(20.5f), "20");
}

TEST(PlotMathTest, AmplitudeLabelsFollowTheScale) {
  // Scale 3 has no label and gives an empty string.
  const std::vector<std::pair<int, std::string>> table{{1, "328"},   {2, "655"},  {5, "1.6k"},  {10, "3.3k"},
                                                       {20, "6.5k"}, {50, "16k"}, {100, "33k"}, {3, ""}};
  for (const auto& [scale, label] : table) EXPECT_EQ(AmplitudeLabel(scale), label) << scale;
}

TEST(PlotMathTest, LevelRowsOnTheMainPlot) {
  const LogAxes axes = LogAxes::For(25, 16, 455, 275);
  // 0.032767 sits on the bottom row 275, and 32767 is a factor of 10^6, or 120 dB, higher on row
  // 16, so 120 dB spans 259 rows. 1 is about 29.7 dB above the bottom, about 64 rows up, giving
  // row 211.
  EXPECT_EQ(axes.DbY(1), 211);
  EXPECT_EQ(axes.DbY(32767), 16);
  EXPECT_EQ(axes.DbY(65536), 3);  // no limit at the top
  EXPECT_EQ(axes.DbY(0.032767f), 275);
  EXPECT_EQ(axes.DbY(0.01f), 275);
  EXPECT_EQ(axes.DbY(0), 275);
  EXPECT_EQ(axes.DbY(-5), 275);
  EXPECT_EQ(axes.DbY(std::numeric_limits<float>::quiet_NaN()), 275);
}

TEST(PlotMathTest, FrequencyColumnsOnBothPlotSizes) {
  const LogAxes main = LogAxes::For(25, 16, 455, 275);
  const LogAxes test = LogAxes::For(25, 16, 657, 403);
  // GridX takes frequency in tens of hertz: GridX(100) and LogX(1000) both give 286. The 430 main
  // columns span a factor of 2000, so one decade is about 130 columns, for example GridX(10) =
  // 155.
  const long double v[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000};
  const int mainColumns[] = {25, 64, 116, 155, 194, 246, 286, 325, 377, 416, 455};
  const int testColumns[] = {25, 83, 159, 216, 274, 350, 408, 466, 542, 599, 657};
  for (size_t i = 0; i < std::size(v); ++i) {
    EXPECT_EQ(main.GridX(v[i]), mainColumns[i]) << v[i];
    EXPECT_EQ(test.GridX(v[i]), testColumns[i]) << v[i];
  }
  EXPECT_EQ(main.LogX(1000), 286);
  EXPECT_EQ(main.LogX(10.7666f), 29);
  EXPECT_EQ(main.LogX(20004.34375f), 455);
  EXPECT_EQ(test.LogX(1000), 408);
  EXPECT_EQ(test.LogX(20000), 657);
  EXPECT_EQ(test.DbY(1), 307);
  EXPECT_EQ(test.DbY(32767), 16);
}

// Rows and columns are worked out in double and must round exactly as their
// long double forms, also for values a few steps from a half.
TEST(PlotMathTest, RowsAndColumnsRoundAsInLongDouble) {
  // The reference lambdas rebuild row and column in long double from the same float constants and
  // the axes' scales.
  const float ln10 = static_cast<float>(std::log(10.0L));
  const float lnFloor = static_cast<float>(std::log(LevelFloorExact));
  for (const LogAxes& axes : {LogAxes::For(25, 16, 455, 275), LogAxes::For(25, 16, 657, 403)}) {
    auto row = [&](float m) {
      return axes.Bottom - RoundHalfEven((std::log(static_cast<long double>(m)) - lnFloor) * axes.Sy);
    };
    auto column = [&](long double ln) { return axes.Left + RoundHalfEven((ln - ln10) * axes.Sx); };
    std::vector<float> magnitudes;
    std::vector<long double> logs;
    for (int pixel = -20; pixel < 700; ++pixel) {
      // Each pixel boundary's exact tie is found by inverting the formulas. The value one step
      // below the tie and the next two above it are the values most likely to round differently.
      const long double tieM = std::exp((pixel + 0.5L) / axes.Sy + lnFloor);
      const long double tieLn = (pixel + 0.5L) / axes.Sx + ln10;
      float m = std::nextafter(static_cast<float>(tieM), 0.0f);
      long double ln = std::nextafter(tieLn, 0.0L);
      for (int step = 0; step < 3; ++step) {
        magnitudes.push_back(m);
        logs.push_back(ln);
        m = std::nextafter(m, 1e30f);
        ln = std::nextafter(ln, 1e30L);
      }
    }
    // A sweep from the floor in steps of 0.01% up to 70000 also covers values above the top row.
    for (float m = LevelFloor; m < 70000; m *= 1.0001f) magnitudes.push_back(m);
    for (float m : magnitudes) {
      if (m < LevelFloor) continue;  // on the floor row
      ASSERT_EQ(axes.DbY(m), row(m)) << m;
    }
    // Columns are checked from the natural logarithm directly, over the same ties.
    for (long double ln : logs) ASSERT_EQ(axes.LogXOfLn(ln), column(ln)) << static_cast<double>(ln);
  }
}

}  // namespace
}  // namespace brevanto
