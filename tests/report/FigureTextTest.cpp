// Figures as people read them: each unit with its own precision.

#include "report/FigureText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace brevanto::report {
namespace {

TEST(FigureText, EachUnitHasItsOwnPrecision) {
  const struct {
    double Value;
    const char* Unit;
    const char* Expected;
  } cases[] = {
      {-4.755e-05, "ppm", "< 0.1 ppm"}, {0.0999, "ppm", "< 0.1 ppm"},     {-12.34, "ppm", "-12.3 ppm"},
      {0.0004561, "dB", "0.00 dB"},     {-0.004, "dB", "0.00 dB"},  // no "-0.00"
      {-106.04, "dB", "-106.04 dB"},    {-105.3, "dBFS", "-105.30 dBFS"}, {5.01134, "ms", "5.011 ms"},
      {0.0012346, "%", "0.001235 %"},   {12.3456, "%", "12.35 %"},        {3, "", "3"},
      {1.5, "FS", "1.500 FS"},          {123456, "Hz", "123500 Hz"},
  };
  for (const auto& c : cases) {
    // The fields set are name, label, channel, value, unit and grade; only the value and unit vary
    // here.
    const Figure f{"x", "X", Channel::Left, c.Value, c.Unit, Grade::None};
    EXPECT_EQ(PeopleText(f), c.Expected) << c.Value << " " << c.Unit;
  }
}

TEST(FigureText, DecimalSeparatorAndFiguresThatAreNoMeasurement) {
  // The second argument replaces the decimal point, and the "<" marker is kept with a comma as
  // well.
  EXPECT_EQ(PeopleText(Figure{"x", "X", Channel::Left, 5.01134, "ms", Grade::None}, ","), "5,011 ms");
  EXPECT_EQ(PeopleText(Figure{"x", "X", Channel::Left, 0.01, "ppm", Grade::None}, ","), "< 0,1 ppm");
  Figure glitched{"x", "X", Channel::Left, std::nan(""), "dB", Grade::None};
  glitched.Invalid = "a glitch";
  EXPECT_EQ(PeopleText(glitched), "not measured: a glitch");
  Figure floor{"x", "X", Channel::Left, -150, "dB", Grade::None};
  // Setting Below or Above puts "<" or ">" before the number; setting Invalid replaces the number
  // with its reason.
  floor.Below = -150;
  EXPECT_EQ(PeopleText(floor, ","), "< -150,00 dB");
  Figure range{"x", "X", Channel::Left, 150, "dB(A)", Grade::None};
  range.Above = 150;
  EXPECT_EQ(PeopleText(range), "> 150.00 dB(A)");
}

}  // namespace
}  // namespace brevanto::report
