/*
 * Tests locale-driven separators, FormatFixed with P significant digits then D decimals, and
 * FormatHms. Point and Comma are the two separator sets used: a decimal point with a comma list,
 * or a decimal comma with a semicolon list.
 */
#include "files/NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

namespace brevanto {
namespace {

const FormatSettings Point{".", ","};
const FormatSettings Comma{",", ";"};

TEST(FormatSettings, FollowLocaleDecimalSeparator) {
  struct Case {
    const char* locale;
    const char* decimal;
    const char* list;
  };
  const Case cases[] = {
      {"C", ".", ","}, {"en_US.UTF-8", ".", ","}, {"de_DE.UTF-8", ",", ";"}, {"xx_NOWHERE.UTF-8", ".", ","}};
  for (const Case& c : cases) {
    const FormatSettings fs = FormatSettingsFor(c.locale);
    EXPECT_EQ(fs.DecimalSeparator, c.decimal) << c.locale;
    EXPECT_EQ(fs.ListSeparator, c.list) << c.locale;
  }
}

TEST(FormatSettings, LoadedFromTheEnvironment) {
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const FormatSettings fs = LoadFormatSettings();
  // LC_ALL is restored, or unset if it was unset, before the checks run, so a failure leaves it as
  // it was.
  if (old)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
  EXPECT_EQ(fs.DecimalSeparator, ",");
  EXPECT_EQ(fs.ListSeparator, ";");
}

TEST(FormatFixed, SignificantDigitsThenDecimals) {
  struct Case {
    double value;
    int p, d;
    const char* text;
  };
  // Values are rounded to P significant digits, then padded to D decimals. For example, 123.456
  // with P 4 becomes 123.5, shown with D 2 as 123.50. A whole part longer than P turns to exponent
  // form.
  const Case cases[] = {
      {65535 / 655.35, 4, 0, "100"},
      {-6.2265, 6, 1, "-6.2"},
      {-120.0, 6, 1, "-120.0"},
      {19.99, 6, 3, "19.990"},
      {123.456, 4, 2, "123.50"},  // four digits, then padded
      {0.000123456, 3, 6, "0.000123"},
      {9.99996, 4, 3, "10.000"},  // rounding carries into a new digit
      {99.96, 6, 1, "100.0"},
      {-0.001, 6, 2, "0.00"},  // no minus on a shown zero
      {0.0, 6, 2, "0.00"},
      {1234567.0, 6, 0, "1.23457E+06"},  // integer part longer than P
      {999999.7, 6, 0, "1.00000E+06"},
      {12345678.0, 15, 0, "12345678"},  // no grouping
      {NAN, 6, 1, "NAN"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.p, c.d, Point), c.text) << c.value;
}

TEST(FormatFixed, UsesOurSeparatorWhateverTheGlobalLocale) {
  EXPECT_EQ(FormatFixed(-1234.5, 6, 2, Comma), "-1234,50");
  EXPECT_EQ(FormatFixed(1234567.0, 6, 0, Comma), "1,23457E+06");
  // Switches the C library's decimal point to a comma to show that only the given settings count;
  // the ASSERT needs that locale installed.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  const std::string text = FormatFixed(2.25, 6, 2, Point);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(text, "2.25");
}

TEST(FormatHms, RoundsSecondsAndCarries) {
  // Half seconds round to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2, and 59.5 to 60, which
  // carries into the minutes.
  const std::pair<double, const char*> cases[] = {
      {0, "00:00:00"},    {0.5, "00:00:00"},    {1.5, "00:00:02"},  {2.5, "00:00:02"},
      {59.5, "00:01:00"}, {3599.6, "01:00:00"}, {3661, "01:01:01"}, {360000, "10:00:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatHms(seconds), text) << seconds;
}

}  // namespace
}  // namespace brevanto
